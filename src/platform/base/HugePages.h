#pragma once

#include <QString>
#include <cstddef>
#include <functional>

// Whether the memory the readers fill (the reading heap, the file's bytes, the grid's and the
// workbook's blocks) is asked for in transparent huge pages, decided in one place. Asking
// pays on one kind of machine and costs on another: where a fault of 4 KB is dear, one fault
// bringing 2 MB made a vCard parse 1.7 times as fast, while on a virtual machine whose host
// takes back free memory the kernel clearing each fresh 2 MB page cost 43 % of it. So the
// first large block a process fills is preceded by a measurement: 2 MB of fresh memory
// touched in 4 KB pages and as one huge page, and huge pages are asked for only where they
// came clearly cheaper; elsewhere the system's own policy decides. TOLVANE_HUGE_PAGES=on or
// =off settles it without measuring (the benchmarks measure both ways with it).
namespace HugePages
{

// Whether advise() asks; settled once per process, on the first call.
bool asked();
// Asks for huge pages over [memory, memory + bytes) where asked() says so; nothing elsewhere.
void advise(void* memory, size_t bytes);
// How asked() was settled, for the debug log and the benchmarks.
QString choice();

// Fresh memory its caller fills next in any case, lent to the measurement so that it takes and
// gives back none of its own in the middle of the caller's work. small: pages of one 2 MB block
// that holds a page in use already, so they are 4 KB pages whatever is asked; huge: a 2 MB
// aligned block nothing has touched, which the measurement asks for as a huge page. Only pages
// not present yet are touched, each by a write that changes no byte (another thread may be
// handed them meanwhile). Memory that does not fit is not used.
struct Lent {
    char* small = nullptr;
    size_t smallBytes = 0;
    char* huge = nullptr;
};
// asked(), settling it where it is still open by measuring first on the memory lend() answers
// (called only then).
bool asked(const std::function<Lent()>& lend);

} // namespace HugePages
