#pragma once

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

// Keeps child controls at their distances from the edges of their container that they are
// locked to, the way a window's design anchors its controls. A control locked to both sides of
// an axis stretches with the container; one locked only to the far side (right, bottom) moves
// with it; one locked only to the near side, or to neither, stays where it is. Near positions
// are read afresh at each apply, so code may move a control along an axis it is not stretched
// or pushed on (entry lines that move up into view, for instance).
class Anchoring
{
public:
    enum Lock {
        LockLeft = 0x1,
        LockTop = 0x2,
        LockRight = 0x4,
        LockBottom = 0x8,
    };
    Q_DECLARE_FLAGS(Locks, Lock)

    // Records the child's distances to the far edges, from its current geometry inside a
    // container of designSize. Lock a control again to replace its entry.
    void lock(QWidget* child, Locks locks, const QSize& designSize);
    // Places every locked child for a container of the given size.
    void apply(const QSize& containerSize) const;

private:
    struct Entry {
        QPointer<QWidget> child;
        Locks locks;
        int rightDistance;
        int bottomDistance;
    };
    QList<Entry> mEntries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Anchoring::Locks)
