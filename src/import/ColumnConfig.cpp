#include "import/ColumnConfig.h"

#include "app/Language.h"
#include "import/AssignmentWindow.h"
#include "import/ColumnAssignment.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace ColumnConfig
{

namespace
{

// A configuration holds one short name per column; anything this large is no configuration
// and is not handed to the XML parser whole.
constexpr qint64 kMaxConfigBytes = 16 * 1024 * 1024;

QString xmlFilter()
{
    FileTypes1::_Initialize();
    if (const FileTypePtr type = FileTypes1::xml())
        return type->nameFilter();
    return QStringLiteral("XML (*.xml)");
}

// A configuration is three levels deep. The DOM builds and frees its tree recursively, so a
// document nested thousands of levels deep would exhaust the stack; such a file is turned
// away by a flat scan before the DOM sees it.
constexpr int kMaxConfigDepth = 64;

bool shallowEnough(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxConfigDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

} // namespace

QByteArray configDocument(AssignmentWindow& window, qint64 page)
{
    cEditableListbox& grid = requireObject(window.assignGrid(page), "grid");
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    QDomElement list = doc.createElement(QStringLiteral("fieldlist"));
    root.appendChild(list);
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        const QString heading = grid.Heading(c);
        const QString entry = ColumnAssignment::hasColumnBeenAssigned(window, page, c)
            ? heading
            : ColumnAssignment::unassignedMarker() + heading;
        QDomElement name = doc.createElement(QStringLiteral("fieldname"));
        name.appendChild(doc.createTextNode(entry));
        list.appendChild(name);
    }
    // No indentation: the reader goes by position, and whitespace between the elements would
    // otherwise count as nodes for readers that keep it.
    return doc.toByteArray(-1);
}

std::optional<Entries> readConfig(const QByteArray& xml)
{
    if (!shallowEnough(xml))
        return std::nullopt;
    QDomDocument doc;
    if (!doc.setContent(xml))
        return std::nullopt;
    Entries result;
    const QDomNode list = doc.documentElement().firstChild();
    if (list.isNull())
        return result;
    result.hasEntryList = true;
    const QDomNodeList nodes = list.childNodes();
    result.entries.reserve(size_t(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomNode first = nodes.at(i).firstChild();
        if (first.isNull())
            result.entries.emplace_back(std::nullopt);
        else
            result.entries.emplace_back(first.nodeValue());
    }
    return result;
}

void saveConfig(AssignmentWindow& window)
{
    const QByteArray xml = configDocument(window, window.assignCurrentPage());
    const QString path
        = UiServices::instance().chooseSaveFile(QString(), Language::kImportConfig(), xmlFilter());
    if (path.isEmpty())
        return;
    // A full disk or a read-only file leaves the chosen file as it was, and the user is told.
    const FileCommit::Result written = FileCommit::replaceFile(path, xml);
    if (!written.ok)
        UiServices::instance().showMessage(Language::kCouldntSaveConfig(),
            QDir::toNativeSeparators(path) + LineEnd::text() + written.error,
            UiServices::MessageIcon::Warning);
}

void loadConfig(AssignmentWindow& window)
{
    const QStringList chosen
        = UiServices::instance().chooseFilesToOpen(QString(), xmlFilter(), false);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;

    std::optional<Entries> read;
    if (info.size() <= kMaxConfigBytes) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw IOException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        read = readConfig(file.readAll());
    }
    if (!read) {
        UiServices::instance().showMessage(Language::kInvalidConfigFile());
        return;
    }
    if (!read->hasEntryList)
        return;

    const qint64 page = window.assignCurrentPage();
    window.assignResetFieldList(page);
    const qint64 columns = requireObject(window.assignGrid(page), "grid").ColumnCount();
    const qint64 applied = std::min<qint64>(qint64(read->entries.size()), columns);
    for (qint64 i = 0; i < applied; ++i) {
        const std::optional<QString>& entry = read->entries[size_t(i)];
        // An entry without text (an empty element, or one holding only markup) names no
        // field; giving the column an empty heading would only add a nameless field row.
        if (!entry || entry->isEmpty())
            continue;
        QString name = *entry;
        if (name.compare(QStringLiteral("business"), Qt::CaseInsensitive) == 0)
            name = Language::kbusiness();
        ColumnAssignment::assignColumn(window, i, name);
    }
    ColumnAssignment::showNumOfAssignedColumns(window);
}

} // namespace ColumnConfig
