/*
 * Keeps, for each child widget, its gaps to the far edges of a design-sized container, then
 * rebuilds each child's geometry for a new container size. lock stores the entry for a widget or
 * replaces the one it already has, and apply runs place once per axis on every entry.
 */
#include "tabs/Anchoring.h"

void Anchoring::lock(QWidget* child, Locks locks, const QSize& designSize)
{
    if (!child)
        return;
    const QRect r = child->geometry();
    // Example: x 10 and width 30 in a design 200 wide give rightDistance 160.
    const Entry entry { child, locks, designSize.width() - (r.x() + r.width()),
        designSize.height() - (r.y() + r.height()) };
    for (Entry& existing : mEntries) {
        if (existing.child == child) {
            existing = entry;
            return;
        }
    }
    mEntries.append(entry);
}

namespace
{

// One axis: the new near position and length for a control at pos with length len.
void place(
    bool nearLocked, bool farLocked, int farDistance, int containerLength, int& pos, int& len)
{
    if (!farLocked)
        return;
    // Stretch: container 300, far gap 160 and pos 10 give len 130; the length never goes below 0.
    if (nearLocked)
        len = qMax(0, containerLength - farDistance - pos);
    else
        pos = containerLength - farDistance - len;
}

} // namespace

void Anchoring::apply(const QSize& containerSize) const
{
    for (const Entry& entry : mEntries) {
        if (!entry.child)
            continue;
        const QRect r = entry.child->geometry();
        int x = r.x(), y = r.y(), w = r.width(), h = r.height();
        place(entry.locks.testFlag(LockLeft), entry.locks.testFlag(LockRight), entry.rightDistance,
            containerSize.width(), x, w);
        place(entry.locks.testFlag(LockTop), entry.locks.testFlag(LockBottom), entry.bottomDistance,
            containerSize.height(), y, h);
        // Geometry is set only on a real change, so an unchanged child is not touched.
        if (QRect(x, y, w, h) != r)
            entry.child->setGeometry(x, y, w, h);
    }
}
