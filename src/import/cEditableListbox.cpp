#include "import/cEditableListbox.h"

#include "app/App.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"
#include "tabs/graphicsStuff.h"

#include "platform/ui/ListBoxModel.h"

#include <QStringList>
#include <array>

const QString cEditableListbox::kIsHitCell = QStringLiteral("IsHitCell");
const QString cEditableListbox::kMarkHitCellsPref = QStringLiteral("userWantsToMarkHitCells");

cEditableListbox::cEditableListbox(QWidget* parent)
    : ListBox(parent)
{
    // Every change of a heading or of the column count reaches the list of unassigned columns.
    connect(listModel(), &ListBoxModel::storedHeadingsChanged, this,
        [this](int first, int last) { headingsChanged(first, last); });
    setColumnCount(10);
    setRowSelectionType(SelectionTypes::Multiple);
    // Rows keep the order of the file they came from.
    setHeadingClickSorts(false);
    resetHeaders();
}

cEditableListbox::~cEditableListbox() = default;

bool cEditableListbox::Event_CellClick(int row, int column, int, int)
{
    if (!Selected(row))
        return false;
    EditCell(row, column);
    IsInEditMode = true;
    return true;
}

void cEditableListbox::Event_CellLostFocus(int, int)
{
    IsInEditMode = false;
}

void cEditableListbox::tabFromEditor(int row, int column, bool backwards)
{
    ListBox::tabFromEditor(row, column, backwards);
    // On along the row being edited, to a cell brought into view; the row's end ends the edit.
    // Going on into the next row (or round to the first) put the editor on a contact out of
    // sight, its text selected for the next key to overwrite.
    if (row >= ListCount() || !Selected(row))
        return;
    const int step = backwards ? -1 : 1;
    for (int next = column + step; next >= 0 && next < ColumnCount(); next += step) {
        if (isColumnHidden(next) || columnWidth(next) <= 0)
            continue;
        EditCell(row, next);
        IsInEditMode = ActiveCell() != nullptr;
        return;
    }
}

bool cEditableListbox::Event_CellBackgroundPaint(Graphics& g, int row, int column)
{
    // The cheap tests come first; the preference is read only for a hit cell.
    if (row < 0 || row >= ListCount() || column < 0 || column >= ColumnCount())
        return false;
    if (!isHitRow(row))
        return false;
    const QVariant tag = CellTag(row, column);
    const bool hit = tag.typeId() == QMetaType::QStringList
        || (tag.typeId() == QMetaType::QString
            && tag.toString().compare(kIsHitCell, Qt::CaseInsensitive) == 0);
    if (!hit)
        return false;
    if (!App::instance().Prefs().getBooleanValue(kMarkHitCellsPref, false))
        return false;
    graphicsStuff::drawGradientBackgound(
        &g, QColor(0x22DD22u), QColor(0x22DD22u), QColor(0x33DD44u));
    return true;
}

cEditableListbox::RowTagData cEditableListbox::rowTagOf(int row) const
{
    const QVariant tag = RowTag(row);
    if (tag.metaType() == QMetaType::fromType<cEditableListbox::RowTagData>())
        return tag.value<cEditableListbox::RowTagData>();
    return {};
}

void cEditableListbox::setContact(std::shared_ptr<Contact> contact, int row)
{
    cEditableListbox::RowTagData tag = rowTagOf(row);
    tag.contact = std::move(contact);
    setRowTag(row, QVariant::fromValue(tag));
}

std::shared_ptr<Contact> cEditableListbox::getContact(int row) const
{
    if (row == -1)
        return nullptr;
    return rowTagOf(row).contact;
}

bool cEditableListbox::hasContact(int row) const
{
    return row != -1 && (RowTagWaiting(row) || getContact(row));
}

bool cEditableListbox::hasContact(int row, std::shared_ptr<Contact>& made) const
{
    made.reset();
    if (row == -1)
        return false;
    if (RowTagWaiting(row))
        return true;
    made = getContact(row);
    return made != nullptr;
}

bool cEditableListbox::isHitRow(int row) const
{
    // A row whose tag was never read was never marked; reading it would make its contact.
    if (RowTagWaiting(row))
        return false;
    return rowTagOf(row).IsHitRow.value_or(false);
}

void cEditableListbox::setIsSearchHit(int row, int column, int start, int length)
{
    // A search marks many cells of a row; the row's tag is written only the first time.
    cEditableListbox::RowTagData tag = rowTagOf(row);
    if (!tag.IsHitRow.value_or(false)) {
        tag.IsHitRow = true;
        setRowTag(row, QVariant::fromValue(std::move(tag)));
    }

    const QStringView text = CellView(row, column);
    if (start > 0 && !text.isEmpty()) {
        const qsizetype from = std::min<qsizetype>(start - 1, text.size());
        const qsizetype count = std::min<qsizetype>(std::max(0, length), text.size() - from);
        // One search marks the same hit text in cell after cell: those share one copy.
        const QStringView hit = text.sliced(from, count);
        if (hit != mLastHitText)
            mLastHitText = hit.toString();
        QStringList parts;
        parts.reserve(3);
        parts << text.first(from).toString() << mLastHitText
              << text.sliced(from + count).toString();
        setCellTag(row, column, QVariant(std::move(parts)));
    } else {
        setCellTag(row, column, kIsHitCell);
    }
}

void cEditableListbox::resetSearchHits()
{
    const int rows = ListCount();
    const int columns = ColumnCount();
    for (int r = 0; r < rows; ++r) {
        // A row whose tag waits for its first read holds no hit, and its tag (with the row's
        // contact) is made only when someone asks: clearing must not make every row's contact.
        if (!RowTagWaiting(r)) {
            cEditableListbox::RowTagData tag = rowTagOf(r);
            // Rows already cleared keep their tag as it is: only the flag would be rewritten.
            if (tag.IsHitRow != std::optional<bool>(false)) {
                tag.IsHitRow = false;
                setRowTag(r, QVariant::fromValue(std::move(tag)));
            }
        }
        for (int c = 0; c < columns; ++c)
            setCellTag(r, c, QVariant());
    }
}

bool cEditableListbox::hasHeading(const QString& heading) const
{
    return findHeading(heading, 0) >= 0;
}

int cEditableListbox::findHeading(const QString& heading, int startColumn) const
{
    return FindHeading(heading, startColumn);
}

bool cEditableListbox::hasColumnBeenAssigned(int column) const
{
    // Compared without making the letters: those of column 200,000 are 7,693 characters long,
    // and a card of that many fields asks for every column.
    const QString heading = Heading(column);
    if (column < 0 || heading.size() != column / 26 + 1)
        return true;
    const QChar letter = QChar(char16_t(u'a' + column % 26));
    for (const QChar c : heading)
        if (c.toCaseFolded() != letter)
            return true;
    return false;
}

QString cEditableListbox::getExcelLikeHeaderForColumnIndex(int index)
{
    static const std::array<QChar, 26> letters = [] {
        std::array<QChar, 26> a {};
        for (int i = 0; i < 26; ++i)
            a[i] = QChar(u'A' + i);
        return a;
    }();
    if (index < 0)
        return QString();
    // Index 27 is "BB", not "AB": one letter, repeated once per full alphabet.
    return QString(index / 26 + 1, letters[index % 26]);
}

void cEditableListbox::headingsChanged(int first, int last)
{
    if (!mUnassignedKnown)
        return;
    // A change of many headings at once is read again when next asked for.
    constexpr int kManyHeadings = 64;
    if (last - first >= kManyHeadings) {
        mUnassignedKnown = false;
        mUnassigned.clear();
        return;
    }
    for (int c = std::max(0, first); c <= last; ++c) {
        if (c >= ColumnCount() || hasColumnBeenAssigned(c))
            mUnassigned.erase(c);
        else
            mUnassigned.insert(c);
    }
}

int cEditableListbox::nextUnassignedColumn(int from)
{
    // Kept rather than searched for: a card of thousands of fields asks once per field.
    if (!mUnassignedKnown) {
        mUnassigned.clear();
        for (int c = 0; c < ColumnCount(); ++c)
            if (!hasColumnBeenAssigned(c))
                mUnassigned.insert(mUnassigned.end(), c);
        mUnassignedKnown = true;
    }
    const auto next = mUnassigned.lower_bound(from);
    return next == mUnassigned.end() ? -1 : *next;
}

int cEditableListbox::getFirstUnassignedColumn(bool appendWhenNone)
{
    if (const int column = nextUnassignedColumn(0); column >= 0)
        return column;
    if (!appendWhenNone)
        return -1;
    const int count = ColumnCount();
    setColumnCount(count + 1);
    setHeading(count, getExcelLikeHeaderForColumnIndex(count));
    return count;
}

void cEditableListbox::resetHeaders()
{
    QStringList letters;
    for (int i = 0; i < 10; ++i)
        letters << getExcelLikeHeaderForColumnIndex(i);
    setHeadings(letters.join(QLatin1Char('\t')));
    // Columns past the tenth get their letters too, so none of them counts as assigned.
    for (int c = 10; c < ColumnCount(); ++c)
        setHeading(c, getExcelLikeHeaderForColumnIndex(c));
    setColumnWidths(QString());
}

void cEditableListbox::reset()
{
    // The name is also the view's model-reset handler; that call is the view's.
    if (inModelReset()) {
        ListBox::reset();
        return;
    }
    DeleteAllRows();
    resetHeaders();
}
