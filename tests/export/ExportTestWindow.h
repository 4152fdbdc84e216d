#pragma once

#include "app/App.h"
#include "app/cPrefs.h"
#include "contact/Contact.h"
#include "export/ExportWindow.h"
#include "import/cEditableListbox.h"
#include "platform/base/UiServices.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// The main window as the exports see it: one grid and one field list, the 2.1 encoding, and
// the status texts and notifications it was given.
class ExportTestWindow : public ExportWindow
{
public:
    QWidget window;
    QPointer<cEditableListbox> grid = new cEditableListbox(&window);
    ListBox* fields = new ListBox(&window);
    bool dataLoaded = true;
    std::optional<bool> noColumnAssigned; // nothing: asked of the grid's headings
    std::optional<TextEncoding> selected21;
    QStringList statusTexts;
    QStringList notifications;

    // headings: one per column; a heading that names no field stays unassigned.
    explicit ExportTestWindow(const QStringList& headings)
    {
        grid->setColumnCount(int(headings.size()));
        for (int c = 0; c < headings.size(); ++c)
            grid->setHeading(c, headings.at(c));
        grid->setRowSelectionType(ListBox::SelectionTypes::Multiple);
        fields->setColumnCount(3);
    }

    // Appends a row holding a fresh contact, as workbook and CSV grids have.
    int addRow(const QStringList& cells, bool withContact = true)
    {
        const int row = grid->AddRow(cells);
        if (withContact)
            grid->setContact(std::make_shared<Contact>(), row);
        return row;
    }

    cEditableListbox* exportGrid() const override { return grid; }
    ListBox* exportFieldList() const override { return fields; }
    bool exportIsDataLoaded() const override { return dataLoaded; }
    bool exportIsNoColumnAssigned() override
    {
        if (noColumnAssigned)
            return *noColumnAssigned;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->Heading(c) != cEditableListbox::getExcelLikeHeaderForColumnIndex(c))
                return false;
        return true;
    }
    std::optional<TextEncoding>& exportSelected21Encoding() override { return selected21; }
    void exportSetStatusText(const QString& text) override { statusTexts.append(text); }
    void exportNotifyUser(const QString& text) override { notifications.append(text); }
    QWidget* exportDialogParent() override { return &window; }
};

// Scripted services whose Escape test is a function, so a test can press Escape (or close the
// grid) at a given moment of a run.
class SteppedUi final : public UiServices
{
public:
    ScriptedUiServices script;
    std::function<bool()> escape = [] { return false; };

    void showMessage(const QString& t, const QString& e, MessageIcon i) override
    {
        script.showMessage(t, e, i);
    }
    QAbstractButton* runMessageBox(QMessageBox* box) override { return script.runMessageBox(box); }
    int runDialog(QDialog* dialog) override { return script.runDialog(dialog); }
    QString popupMenu(QMenu* menu, const QPoint& pos) override
    {
        return script.popupMenu(menu, pos);
    }
    QStringList chooseFilesToOpen(const QString& t, const QString& f, bool m) override
    {
        return script.chooseFilesToOpen(t, f, m);
    }
    QString chooseSaveFile(const QString& t, const QString& s, const QString& f) override
    {
        return script.chooseSaveFile(t, s, f);
    }
    QString chooseFolder(
        const QString& t, const QString& p, const QString& c, const QString& s) override
    {
        return script.chooseFolder(t, p, c, s);
    }
    bool openUrl(const QUrl& url) override { return script.openUrl(url); }
    bool escapePressed() override { return escape(); }
    Qt::KeyboardModifiers keyboardModifiers() override { return script.modifiers; }
};

// Removes the export preferences so that each test starts from the defaults.
inline void clearExportPrefs()
{
    cPrefs& prefs = App::instance().Prefs();
    for (const char* key :
        { "exportToSingleFile", "exportFormat", "21Encoding",
            "UserWantsCustomFieldsExportedToNotesField", "UserWantsToExportSelectedRecordsOnly" }) {
        if (prefs.hasKey(QLatin1String(key)))
            prefs.deleteValue(QLatin1String(key));
    }
}
