#pragma once

#include <QMenuBar>
#include <QPointer>

class QAction;
class QMenu;

// The program's one menu bar: File, Edit, Help, Export. Every menu and item carries its
// design name as objectName (a menu's menuAction() too) and is found by it; separators are
// named actions as well. The main window takes the bar as its own and thereby owns it.
class MainMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    MainMenuBar();
    ~MainMenuBar() override;

    // The bar, created on first use. After its owner destroyed it the next call builds a
    // new one.
    static MainMenuBar* instance();
    // The bar if one exists, null otherwise; creates nothing.
    static MainMenuBar* current();

    // The builders of the four menus, run in this order by the constructor.
    void Untitled0(); // File
    void Untitled1(); // Edit
    void Untitled2(); // Help
    void Untitled3(); // Export

    // The item of that name at any depth (letter case ignored), or null.
    QAction* findItem(const QString& name) const;
    QMenu* findMenu(const QString& name) const;

    // The focused line edit or text area that Cut, Copy and Paste act on, or null.
    static QWidget* focusedTextEntry();

private:
    QMenu* appendMenu(const QString& name, const QString& caption);
    QMenu* menuNamed(const QString& name) const;
    QAction* appendItem(QMenu* parent, const QString& name, const QString& caption,
        const QString& shortcut = QString());
    QAction* appendSeparator(QMenu* parent, const QString& name);
    void bindClipboardCommands();
};

// The items the rest of the program reaches from anywhere. They look in the current bar
// and answer null when it holds no such item; without a bar they raise the nil-object error.
QMenu* FileOpenRecent();
QAction* EditCut();
QAction* EditCopy();
QAction* EditPaste();
