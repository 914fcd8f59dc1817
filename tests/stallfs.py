#!/usr/bin/python3
"""A read-only view of a folder through FUSE that can be made to stall, so that tests and the
benchmark see what Pavona does when its picture folder stops answering or answers slowly.

Usage: stallfs.py SOURCE MOUNTPOINT SWITCH [LOG]

SWITCH names a file outside the mount. While its first line holds "hang", every request waits
(a minute at most, so that a test that fails while a program waits inside still ends); while it
holds a number, every request first sleeps that many seconds (0.02 is a share over Wi-Fi);
otherwise, or without the file, requests are answered at once. Every further line names a
program (its executable's path) whose requests are answered at once whatever the first line
says: Wine's server, which opens and closes the files of every Wine process as the Windows
kernel would, is spared so that one held request does not stop every Windows program. With LOG,
a file outside the mount, every request is added to it as a line "operation path" before it is
answered, so that a test can count what a program asks and of which folder. Folders are listed
with the kind of each entry, as SMB and NFS servers list them. Runs in the foreground until
unmounted (fusermount3 -u), and unmounts itself when the process that started it is gone."""
import errno
import os
import subprocess
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations, fuse_get_context

LONGEST_STALL = 60
STAT_FIELDS = ('st_mode', 'st_size', 'st_mtime', 'st_atime', 'st_ctime', 'st_nlink', 'st_uid',
               'st_gid')


def requester(pid):
    """The executable of the process that made a request, '' once it is gone."""
    try:
        return os.readlink('/proc/%d/exe' % pid)
    except OSError:
        return ''


class StallingView(Operations):
    def __init__(self, source, switch, log):
        self.source = source
        self.switch = switch
        self.log = open(log, 'a', buffering=1) if log else None
        self.log_lock = threading.Lock()

    def __call__(self, op, *args):
        # Mounting and unmounting are no requests of a program.
        if op not in ('init', 'destroy'):
            if self.log:
                with self.log_lock:
                    self.log.write('%s %s\n' % (op, args[0] if args else ''))
            self.stall(requester(fuse_get_context()[2]))
        return super().__call__(op, *args)

    def switch_lines(self):
        try:
            with open(self.switch) as control:
                lines = control.read().splitlines()
        except OSError:
            lines = []
        return (lines[0].strip() if lines else ''), {line.strip() for line in lines[1:]}

    def stall(self, program):
        began = time.monotonic()
        while time.monotonic() - began < LONGEST_STALL:
            state, spared = self.switch_lines()
            if program in spared:
                return
            if state != 'hang':
                break
            time.sleep(0.05)
        try:
            time.sleep(float(state))
        except ValueError:
            pass

    def real(self, path):
        return os.path.join(self.source, path.lstrip('/'))

    def getattr(self, path, fh=None):
        try:
            info = os.lstat(self.real(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        return {field: getattr(info, field) for field in STAT_FIELDS}

    def readdir(self, path, fh):
        real = self.real(path)
        entries = []
        for name in os.listdir(real):
            try:
                entries.append((name, {'st_mode': os.lstat(os.path.join(real, name)).st_mode}, 0))
            except OSError:
                entries.append(name)
        return ['.', '..'] + entries

    def readlink(self, path):
        return os.readlink(self.real(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self.real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def unmount_when_orphaned(mountpoint):
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    subprocess.run(['fusermount3', '-u', '-z', mountpoint], check=False)


if __name__ == '__main__':
    threading.Thread(target=unmount_when_orphaned, args=(sys.argv[2],), daemon=True).start()
    # No caching in the kernel: every look at the mount reaches this program.
    log = sys.argv[4] if len(sys.argv) > 4 else None
    FUSE(StallingView(sys.argv[1], sys.argv[3], log), sys.argv[2], foreground=True, ro=True,
         attr_timeout=0, entry_timeout=0, negative_timeout=0, direct_io=True)
