#pragma once

// For a reader that builds many small objects that outlive it (the contacts of a file, the
// texts of a sheet). Fresh heap memory is paid for on first touch, one page fault per 4 KB. While
// a BulkHeap lives, the heap grows in large steps, and where HugePages asks for them every step
// is marked for transparent huge pages, so one fault brings 2 MB. Elsewhere (another
// allocator, no glibc) it does nothing.
class BulkHeap
{
public:
    BulkHeap();
    ~BulkHeap();
    BulkHeap(const BulkHeap&) = delete;
    BulkHeap& operator=(const BulkHeap&) = delete;

    // Marks what the heap grew by since the last call. Cheap: call it after each item made.
    void follow();

    // Whether this build follows the heap at all (glibc's allocator, no sanitizer's own).
    static bool followsTheHeap();

private:
    char* mSeen = nullptr;
};
