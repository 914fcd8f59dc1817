#pragma once

// The C library's allocator, set up for a process that runs for hours.
class ProcessHeap
{
public:
    // Large blocks (page images, textures, a decoder's rows) go back to the system as soon as
    // they are freed. Otherwise the allocator, seeing such blocks freed, keeps the next ones
    // among its small blocks, and the resident size wanders by tens of megabytes from turn
    // to turn. Call once, first thing in main.
    static void returnLargeBlocks();
};
