#pragma once

#include <QString>
#include <functional>

// Giving hundreds of megabytes back to the system at once takes it a tenth of a second and
// more on a busy machine, all in one call: the memory of a huge text goes a piece at a time
// instead, with the caller's step between pieces.
namespace PieceRelease
{

// The pages given back between two calls of between.
constexpr size_t kPieceBytes = size_t(32) << 20;

// Empties text (null afterwards). When it alone holds a buffer of more than a piece, the
// buffer's pages go back a piece at a time first, between called after each (it may throw;
// text is emptied all the same). A buffer shared with another string is left to it.
void release(QString& text, const std::function<void()>& between);

} // namespace PieceRelease
