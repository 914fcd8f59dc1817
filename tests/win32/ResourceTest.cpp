// Reads back, through Windows' own loader, the resources that the saver's resource script
// puts into an executable built like the saver: its icon group and its version block. Built
// with MinGW-w64 and run under Wine; argument 1 is the icon file that the script names.
// One line per case; the exit code is non-zero on a failure.

#include "CheckReport.h"
#include "PavonaVersion.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

// ---- Executable --------------------------------------------------------------------------

std::wstring ownPath()
{
    // The null module stands for the program's own executable. The buffer starts zeroed, so a
    // failed call gives an empty path.
    wchar_t sPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, sPath, MAX_PATH);
    return sPath;
}

// Used for messages and for comparisons with plain literals. A character of 128 or above becomes
// '?', so different wide texts can narrow to the same result.
std::string narrow(const std::wstring &_sText)
{
    std::string sNarrow;
    for (const wchar_t c : _sText)
        sNarrow += c < 128 ? char(c) : '?';
    return sNarrow;
}

std::wstring lower(std::wstring _sText)
{
    for (wchar_t &c : _sText)
        c = wchar_t(std::towlower(c));
    return _sText;
}

void testExecutable(CheckReport &_report)
{
    const std::wstring sPath = lower(ownPath());
    // The length test comes first because size() - 4 would wrap around for a shorter path and make
    // compare() throw.
    _report.check("executable/scrExtension",
                  sPath.size() > 4 && sPath.compare(sPath.size() - 4, 4, L".scr") == 0,
                  "the file is " + narrow(sPath));
    // A module handle is the address at which the executable is mapped, so the headers are read
    // from memory: the DOS header at the start, and the NT headers at the offset it gives in
    // e_lfanew.
    const auto *pBase = reinterpret_cast<const BYTE *>(GetModuleHandleW(nullptr));
    const auto *pDos = reinterpret_cast<const IMAGE_DOS_HEADER *>(pBase);
    const auto *pNt = reinterpret_cast<const IMAGE_NT_HEADERS *>(pBase + pDos->e_lfanew);
    _report.check("executable/guiSubsystem",
                  pNt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI,
                  "subsystem " + std::to_string(pNt->OptionalHeader.Subsystem));
}

// ---- Resource directory ------------------------------------------------------------------

// A resource type or name as text: "#n" for a number.
std::string resourceName(LPCWSTR _sName)
{
    // Below 65536 the "pointer" is itself the number and must not be followed: RT_ICON gives "#3",
    // while IDI_ICON1 in this executable is a real string.
    if (IS_INTRESOURCE(_sName))
        return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(_sName));
    return narrow(_sName);
}

// The last parameter carries the address of the caller's vector through the Windows API. Answering
// TRUE keeps the enumeration going; FALSE would end it after the first type.
BOOL CALLBACK collectType(HMODULE, LPWSTR _sType, LONG_PTR _pTypes)
{
    reinterpret_cast<std::vector<std::string> *>(_pTypes)->push_back(resourceName(_sType));
    return TRUE;
}

BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR _sName, LONG_PTR _pNames)
{
    reinterpret_cast<std::vector<std::string> *>(_pNames)->push_back(resourceName(_sName));
    return TRUE;
}

// An empty list gives "[]", two items give "[#3, #14]".
std::string joined(const std::vector<std::string> &_vItems)
{
    std::string sText;
    for (const std::string &sItem : _vItems)
        sText += (sText.empty() ? "" : ", ") + sItem;
    return "[" + sText + "]";
}

// Without a resource of this type the callback is not called and the list stays empty, which the
// checks then report as a wrong count or name.
std::vector<std::string> namesOf(LPCWSTR _sType)
{
    std::vector<std::string> vNames;
    EnumResourceNamesW(nullptr, _sType, collectName, reinterpret_cast<LONG_PTR>(&vNames));
    return vNames;
}

void testResourceDirectory(CheckReport &_report)
{
    std::vector<std::string> vTypes;
    EnumResourceTypesW(nullptr, collectType, reinterpret_cast<LONG_PTR>(&vTypes));
    _report.note("resource types: " + joined(vTypes));
    // Readable names for the failure message. A string table is known but not accepted, so it
    // shows as "string table"; a type that is not listed here shows as its own number or name.
    const std::map<std::string, std::string> known = {{"#3", "icon"},
                                                      {"#14", "icon group"},
                                                      {"#16", "version"},
                                                      {"#24", "manifest"},
                                                      {"#6", "string table"}};
    // The toolchain's linker may add a manifest; everything else comes from the script.
    std::vector<std::string> vUnexpected;
    for (const std::string &sType : vTypes)
        if (sType != "#3" && sType != "#14" && sType != "#16" && sType != "#24")
            vUnexpected.push_back(known.count(sType) ? known.at(sType) : sType);
    _report.check("resources/onlyIconAndVersion", vUnexpected.empty(),
                  "also holds " + joined(vUnexpected));
    // Comparing whole vectors demands exactly one group with exactly this name; a second group
    // fails the check as well.
    _report.check("resources/iconGroupIsIDI_ICON1",
                  namesOf(RT_GROUP_ICON) == std::vector<std::string>{"IDI_ICON1"},
                  "icon groups " + joined(namesOf(RT_GROUP_ICON)));
    _report.check("resources/oneIcon", namesOf(RT_ICON).size() == 1,
                  "icons " + joined(namesOf(RT_ICON)));
    _report.check("resources/oneVersionBlock",
                  namesOf(RT_VERSION) == std::vector<std::string>{"#1"},
                  "version blocks " + joined(namesOf(RT_VERSION)));
}

// ---- Icon --------------------------------------------------------------------------------

// The layouts of an icon group resource and of an icon file's directory, as documented.
#pragma pack(push, 2)
struct ImageEntry {
    BYTE iWidth;
    BYTE iHeight;
    BYTE iColours;
    BYTE iReserved;
    WORD iPlanes;
    WORD iBitsPerPixel;
    // The length of the image data: testIcon() compares it with the size of the icon resource, and
    // iconFileImage() takes that many bytes from the file.
    DWORD iBytes;
};
// A group names its image by resource number; a file gives where the image starts.
struct GroupEntry {
    ImageEntry image;
    // The number of the RT_ICON resource that holds the image; testIcon() follows it from the
    // group to the pixels.
    WORD iId;
};
struct FileEntry {
    ImageEntry image;
    // Counted from the start of the file, not from the end of the directory.
    DWORD iOffset;
};
struct IconDirectory {
    WORD iReserved;
    // 1 for icons.
    WORD iType;
    // The number of entries that follow the directory directly.
    WORD iCount;
};
#pragma pack(pop)
// The entries are copied byte for byte out of the raw data, so padding would shift the fields.
// ImageEntry takes 12 bytes, which with a WORD makes 14; without the packing the compiler would
// round GroupEntry up to 16.
static_assert(sizeof(GroupEntry) == 14 && sizeof(FileEntry) == 16, "documented sizes");

// A resource's bytes, or an empty vector.
std::vector<BYTE> resourceBytes(LPCWSTR _sName, LPCWSTR _sType)
{
    // Each step needs the one before it, so a resource that is not found passes down as null and
    // ends in the empty vector.
    const HRSRC resource = FindResourceW(nullptr, _sName, _sType);
    const HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const auto *pData = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    if (!pData)
        return {};
    // The data belongs to the loaded module and is copied here; there is nothing to free.
    return std::vector<BYTE>(pData, pData + SizeofResource(nullptr, resource));
}

// The bytes of the only image in an icon file, or an empty vector.
std::vector<BYTE> iconFileImage(const char *_sPath)
{
    std::ifstream file(_sPath, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration. A file that cannot be opened gives an empty vector, which the size
    // test below turns away.
    const std::vector<BYTE> vFile((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    // At least 6 bytes of directory and 16 bytes of one entry, 22 in all, must be there before the
    // entry is copied.
    if (vFile.size() < sizeof(IconDirectory) + sizeof(FileEntry))
        return {};
    FileEntry entry;
    std::memcpy(&entry, vFile.data() + sizeof(IconDirectory), sizeof entry);
    // The entry's offset and length come from the file itself, so the image must be shown to end
    // within it before the iterators are formed.
    if (size_t(entry.iOffset) + entry.image.iBytes > vFile.size())
        return {};
    return std::vector<BYTE>(vFile.begin() + entry.iOffset,
                             vFile.begin() + entry.iOffset + entry.image.iBytes);
}

// Follows the path that Windows takes from the group to its entry and by the entry's number to the
// image, then compares that image with the icon file and lets Windows choose and load it.
void testIcon(CheckReport &_report, const char *_sIconFile)
{
    const std::vector<BYTE> vGroup = resourceBytes(L"IDI_ICON1", RT_GROUP_ICON);
    IconDirectory directory = {};
    GroupEntry entry = {};
    // A missing or short group leaves both structures zeroed, so the checks below fail and print
    // zeros instead of reading past the data.
    if (vGroup.size() >= sizeof directory + sizeof entry) {
        std::memcpy(&directory, vGroup.data(), sizeof directory);
        std::memcpy(&entry, vGroup.data() + sizeof directory, sizeof entry);
    }
    _report.check("icon/groupHoldsOneImage", directory.iType == 1 && directory.iCount == 1,
                  "type " + std::to_string(directory.iType) + ", " +
                      std::to_string(directory.iCount) + " image(s)");
    _report.check("icon/groupEntry32x32x32",
                  entry.image.iWidth == 32 && entry.image.iHeight == 32 &&
                      entry.image.iBitsPerPixel == 32 && entry.image.iPlanes == 1,
                  std::to_string(entry.image.iWidth) + " x " + std::to_string(entry.image.iHeight) +
                      " at " + std::to_string(entry.image.iBitsPerPixel) + " bits per pixel");

    const std::vector<BYTE> vImage = resourceBytes(MAKEINTRESOURCEW(entry.iId), RT_ICON);
    BITMAPINFOHEADER header = {};
    if (vImage.size() >= sizeof header)
        std::memcpy(&header, vImage.data(), sizeof header);
    // An icon's bitmap is twice as high as the icon: the colours, then the mask.
    _report.check("icon/image32x32x32",
                  header.biSize == sizeof header && header.biWidth == 32 && header.biHeight == 64 &&
                      header.biBitCount == 32 && header.biCompression == BI_RGB &&
                      vImage.size() == entry.image.iBytes,
                  "bitmap " + std::to_string(header.biWidth) + " x " +
                      std::to_string(header.biHeight) + " at " + std::to_string(header.biBitCount) +
                      " bits per pixel");
    // Both functions answer an empty vector on failure, and two empty vectors are equal. Without
    // the first test a missing resource and an unreadable file would pass as the same image.
    _report.check("icon/sameImageAsIconFile",
                  !vImage.empty() && vImage == iconFileImage(_sIconFile),
                  std::string("differs from the image in ") + _sIconFile);

    // Windows' own choice of the image for the large icon size.
    const int iChosen = vGroup.empty()
                            ? 0
                            : LookupIconIdFromDirectoryEx(const_cast<BYTE *>(vGroup.data()), TRUE,
                                                          32, 32, LR_DEFAULTCOLOR);
    // With no group both numbers are 0 and would match, so 0 is ruled out separately.
    _report.check("icon/chosenFor32x32", iChosen == entry.iId && iChosen != 0,
                  "chose image " + std::to_string(iChosen));
    // The large and the small icon, loaded as the toolkit loads a window class's icons.
    const struct {
        const char *sName;
        int iSize;
    } vSizes[] = {{"large", GetSystemMetrics(SM_CXICON)}, {"small", GetSystemMetrics(SM_CXSMICON)}};
    for (const auto &size : vSizes) {
        const HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON,
                                       size.iSize, size.iSize, LR_DEFAULTCOLOR);
        _report.check(std::string("icon/loads/") + size.sName, icon != nullptr,
                      "LoadImageW failed at " + std::to_string(size.iSize) + " pixels");
        // The icon was loaded without LR_SHARED, so it belongs to the caller and has to be
        // destroyed here.
        if (icon)
            DestroyIcon(static_cast<HICON>(icon));
    }
}

// ---- Version block -----------------------------------------------------------------------

// One node of a version block: a key, a text or binary value, and children.
struct VersionNode {
    std::wstring sKey;
    // Decides where readNode() puts the value: in sText when true, in vValue when false. The other
    // one stays empty.
    bool bText = false;
    std::wstring sText;
    std::vector<BYTE> vValue;
    // In the order in which they stand in the block, which the check of the top-level blocks
    // relies on.
    std::vector<VersionNode> vChildren;
};

// Rounds up to the next multiple of four: 38 becomes 40, and 40 stays 40.
size_t aligned(const size_t &_iOffset)
{
    return (_iOffset + 3) & ~size_t(3);
}

// Copies the two bytes, so the offset needs no particular alignment. The caller must make sure
// that both bytes lie inside the block.
WORD wordAt(const BYTE *_pBlock, const size_t &_iOffset)
{
    WORD iWord;
    std::memcpy(&iWord, _pBlock + _iOffset, sizeof iWord);
    return iWord;
}

// Reads the node at _iOffset, which ends by _iLimit, and answers where it ends, or 0 when
// it is malformed. Every part of a node starts on four bytes from the block's start.
size_t readNode(const BYTE *_pBlock, const size_t &_iOffset, const size_t &_iLimit,
                VersionNode &_node)
{
    // A node starts with three words: its whole length, the length of its value, and its type,
    // which is 1 for text.
    if (_iOffset + 6 > _iLimit)
        return 0;
    const size_t iEnd = _iOffset + wordAt(_pBlock, _iOffset);
    const WORD iValueLength = wordAt(_pBlock, _iOffset + 2);
    _node.bText = wordAt(_pBlock, _iOffset + 4) == 1;
    // A node may not reach beyond its parent, nor be shorter than its own header. The second rule
    // also makes every child end after it starts, so the loop over the children cannot stand
    // still.
    if (iEnd > _iLimit || iEnd < _iOffset + 6)
        return 0;
    size_t i = _iOffset + 6;
    // The key has no stored length; it runs up to a zero character, which must come before the
    // node's end.
    for (;; i += 2) {
        if (i + 2 > iEnd)
            return 0;
        const WORD c = wordAt(_pBlock, i);
        if (!c)
            break;
        _node.sKey += wchar_t(c);
    }
    // Skips the key's zero and the padding after it. For the root, "VS_VERSION_INFO" has 15
    // characters: the key starts at 6, its zero is at 36, i + 2 is 38, and the value starts at 40.
    i = aligned(i + 2);
    // The length of a text value counts characters of two bytes, that of a binary value counts
    // bytes: a text of 7 characters takes 14 bytes.
    const size_t iValueBytes = _node.bText ? 2 * size_t(iValueLength) : iValueLength;
    if (iValueBytes > 0 && i + iValueBytes > iEnd)
        return 0;
    // Stops at the first zero, so sText holds neither the terminator nor anything that follows it.
    for (size_t j = 0; _node.bText && j < iValueBytes && wordAt(_pBlock, i + j); j += 2)
        _node.sText += wchar_t(wordAt(_pBlock, i + j));
    if (!_node.bText)
        _node.vValue.assign(_pBlock + i, _pBlock + i + iValueBytes);
    // Whatever is left of the node is children. Rounding up can carry i past iEnd when there are
    // none, and the loop then does not run.
    for (i = aligned(i + iValueBytes); i < iEnd;) {
        VersionNode child;
        const size_t iChildEnd = readNode(_pBlock, i, iEnd, child);
        // One malformed child makes the whole block malformed: the 0 is handed up through every
        // level to testStrings().
        if (!iChildEnd)
            return 0;
        _node.vChildren.push_back(child);
        i = aligned(iChildEnd);
    }
    // This is the end as stored, without padding; the caller rounds it up before it reads the next
    // sibling.
    return iEnd;
}

std::vector<std::string> keysOf(const VersionNode &_node)
{
    std::vector<std::string> vKeys;
    for (const VersionNode &child : _node.vChildren)
        vKeys.push_back(narrow(child.sKey));
    return vKeys;
}

// The comparison is exact, including case, and the first match wins. The pointer leads into _node
// and is good only while that node lives unchanged.
const VersionNode *childNamed(const VersionNode &_node, const std::wstring &_sKey)
{
    for (const VersionNode &child : _node.vChildren)
        if (child.sKey == _sKey)
            return &child;
    return nullptr;
}

// Reads the block through the executable's path with the version API. No version information, or a
// failed read, gives an empty vector.
std::vector<BYTE> ownVersionBlock()
{
    const std::wstring sPath = ownPath();
    const DWORD iSize = GetFileVersionInfoSizeW(sPath.c_str(), nullptr);
    std::vector<BYTE> vBlock(iSize);
    if (!iSize || !GetFileVersionInfoW(sPath.c_str(), 0, iSize, vBlock.data()))
        return {};
    return vBlock;
}

void testFixedVersion(CheckReport &_report, std::vector<BYTE> &_vBlock)
{
    // VerQueryValueW sets this to a place inside _vBlock, so the block must outlive its use and
    // nothing is freed.
    VS_FIXEDFILEINFO *pFixed = nullptr;
    UINT iLength = 0;
    const bool bFound =
        VerQueryValueW(_vBlock.data(), L"\\", reinterpret_cast<void **>(&pFixed), &iLength) &&
        iLength >= sizeof *pFixed;
    _report.check("version/fixed/present", bFound && pFixed->dwSignature == VS_FFI_SIGNATURE);
    // The checks below read through pFixed, which is not usable unless the query succeeded with
    // the full length.
    if (!bFound)
        return;
    const DWORD iHigh = MAKELONG(PAVONA_VERSION_MINOR, PAVONA_VERSION_MAJOR);
    const DWORD iLow = MAKELONG(PAVONA_VERSION_TWEAK, PAVONA_VERSION_PATCH);
    _report.check("version/fixed/fileVersion",
                  pFixed->dwFileVersionMS == iHigh && pFixed->dwFileVersionLS == iLow);
    _report.check("version/fixed/productVersion",
                  pFixed->dwProductVersionMS == iHigh && pFixed->dwProductVersionLS == iLow);
    _report.check("version/fixed/application", pFixed->dwFileType == VFT_APP,
                  "file type " + std::to_string(pFixed->dwFileType));
}

void testTranslation(CheckReport &_report, std::vector<BYTE> &_vBlock)
{
    WORD *pTranslation = nullptr;
    UINT iLength = 0;
    const bool bFound = VerQueryValueW(_vBlock.data(), L"\\VarFileInfo\\Translation",
                                       reinterpret_cast<void **>(&pTranslation), &iLength);
    std::string sFound = bFound ? "" : "missing";
    // iLength is in bytes, so half of it is the number of words, and i + 1 must be below that for
    // a whole pair. Four bytes make two words and one pass.
    for (UINT i = 0; bFound && i + 1 < iLength / 2; i += 2)
        sFound += "(" + std::to_string(pTranslation[i]) + ", " +
                  std::to_string(pTranslation[i + 1]) + ") ";
    // Four bytes are exactly one pair of language and code page. In hexadecimal 1200 is 04b0, so
    // the pair matches the table name "040904b0" that testStrings() expects.
    _report.check("version/translation/onlyUsEnglishUnicode",
                  bFound && iLength == 4 && pTranslation[0] == 0x0409 && pTranslation[1] == 1200,
                  "translations " + sFound);
}

// Walks the block with readNode() instead of asking for single paths, because only a full list of
// keys can show fields that nobody expected.
void testStrings(CheckReport &_report, const std::vector<BYTE> &_vBlock)
{
    VersionNode root;
    // The block's first word is its own length. The buffer may be larger than that, so the root is
    // read up to this length and not to the end of the buffer.
    const WORD iLength = _vBlock.size() >= 2 ? wordAt(_vBlock.data(), 0) : 0;
    const bool bRead = iLength <= _vBlock.size() && readNode(_vBlock.data(), 0, iLength, root);
    _report.check("version/readable", bRead && root.sKey == L"VS_VERSION_INFO",
                  "key " + narrow(root.sKey));
    const std::vector<std::string> vBlocks = keysOf(root);
    // The order counts too: StringFileInfo has to come before VarFileInfo.
    _report.check("version/blocks",
                  vBlocks == std::vector<std::string>{"StringFileInfo", "VarFileInfo"},
                  "blocks " + joined(vBlocks));
    const VersionNode *pVar = childNamed(root, L"VarFileInfo");
    _report.check("version/varFileInfoHoldsTranslation",
                  pVar && keysOf(*pVar) == std::vector<std::string>{"Translation"});

    const VersionNode *pStrings = childNamed(root, L"StringFileInfo");
    // The table's name is hexadecimal text whose letters may be in either case, so it is lowered
    // before the comparison.
    const bool bOneTable = pStrings && pStrings->vChildren.size() == 1 &&
                           lower(pStrings->vChildren[0].sKey) == L"040904b0";
    _report.check("version/strings/oneTableUsEnglishUnicode", bOneTable,
                  pStrings ? "tables " + joined(keysOf(*pStrings)) : "no StringFileInfo");
    // The fields are read from the first table below, which exists only if this check passed.
    if (!bOneTable)
        return;
    std::map<std::string, std::string> found;
    // A field that occurs twice leaves one entry, with the later text; the count in the last check
    // of this function brings that to light.
    for (const VersionNode &field : pStrings->vChildren[0].vChildren)
        found[narrow(field.sKey)] = narrow(field.sText);
    const std::map<std::string, std::string> expected = {
        {"CompanyName", ""},
        {"FileDescription", ""},
        {"FileVersion", PAVONA_VERSION_TEXT},
        {"LegalCopyright", PAVONA_LEGAL_COPYRIGHT},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Pavona.scr"},
        {"ProductName", "Pavona"},
        {"ProductVersion", PAVONA_VERSION_TEXT},
    };
    // One check per field, so that the report names the field at fault and tells a missing one
    // from one with another text.
    for (const auto &field : expected) {
        const auto it = found.find(field.first);
        _report.check("version/strings/" + field.first,
                      it != found.end() && it->second == field.second,
                      it == found.end() ? "missing" : "\"" + it->second + "\"");
    }
    std::vector<std::string> vExtra;
    for (const auto &field : found)
        if (!expected.count(field.first))
            vExtra.push_back(field.first);
    // Comparing the sizes catches duplicates: nine fields with ProductName among them twice leave
    // eight entries in the map, and the check fails although vExtra is empty.
    _report.check("version/strings/noOthers",
                  vExtra.empty() && found.size() == pStrings->vChildren[0].vChildren.size(),
                  "also " + joined(vExtra));
}

// Explorer reads single fields through the version API.
void testQueriedStrings(CheckReport &_report, std::vector<BYTE> &_vBlock)
{
    // The empty wide literal before PAVONA_VERSION_TEXT joins with it and makes the whole text
    // wide, which works only while the macro is a string literal.
    const struct {
        const wchar_t *sPath;
        const wchar_t *sExpected;
    } vCases[] = {{L"\\StringFileInfo\\040904b0\\ProductName", L"Pavona"},
                  {L"\\StringFileInfo\\040904b0\\OriginalFilename", L"Pavona.scr"},
                  {L"\\StringFileInfo\\040904b0\\FileVersion", L"" PAVONA_VERSION_TEXT}};
    for (const auto &testCase : vCases) {
        wchar_t *pText = nullptr;
        UINT iLength = 0;
        const bool bFound = VerQueryValueW(_vBlock.data(), testCase.sPath,
                                           reinterpret_cast<void **>(&pText), &iLength);
        // The path starts with a backslash, which separates it from "query" in the name of the
        // check.
        _report.check("version/query" + narrow(testCase.sPath),
                      bFound && std::wcscmp(pText, testCase.sExpected) == 0,
                      bFound ? "\"" + narrow(pText) + "\"" : "missing");
    }
}

// Reads the block once and hands the same bytes to the four tests, which look at it through the
// version API and through readNode().
void testVersion(CheckReport &_report)
{
    std::vector<BYTE> vBlock = ownVersionBlock();
    _report.check("version/present", !vBlock.empty());
    // The tests below pass the vector's data on to VerQueryValueW, so they need a block that was
    // really read.
    if (vBlock.empty())
        return;
    testFixedVersion(_report, vBlock);
    testTranslation(_report, vBlock);
    testStrings(_report, vBlock);
    testQueriedStrings(_report, vBlock);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the tests, so that a crash in any of them still leaves a FAIL line in the
    // output.
    CheckReport::reportCrashes();
    CheckReport report;
    if (argc < 2) {
        std::printf("usage: ResourceTest ICON-FILE\n");
        // Differs from the 1 that finish() answers for failed checks, so a wrong call can be told
        // from a failed test.
        return 2;
    }
    testExecutable(report);
    testResourceDirectory(report);
    testIcon(report, argv[1]);
    testVersion(report);
    return report.finish();
}
