#pragma once

#include <QString>

// What the application object needs of the main window to open a document handed over by
// the shell, the command line or the recent-files menu. The window implements it; the
// core cannot link the window, so main() hands App an accessor (App::setWindowAccess).
class DocumentWindow
{
public:
    virtual ~DocumentWindow() = default;

    // Loads a workbook or accepts a CSV/vCard file; false after telling the user why.
    virtual bool checkFile(const QString& path) = 0;
    // The Open command's steps for one accepted CSV file: window title, encoding popup,
    // grid filled, headings guessed, contacts attached, status text.
    virtual void openCSVFile(const QString& path) = 0;
    // The Open command's steps for one accepted vCard file: window title, contacts
    // read into the grid.
    virtual void openvCardFile(const QString& path) = 0;
    // Shows the workbook that checkFile loaded, sheet by sheet.
    virtual void showData() = 0;
};
