#pragma once

#include <QAction>
#include <QString>

#include <optional>

// One entry of File > Open recent. It keeps only the absolute path of its file and resolves
// it anew at every use; its caption is the file's name, taken whenever the menu is about to
// show.
class RecentItemsMenuItem : public QAction
{
    Q_OBJECT

public:
    // file must name a file; an empty text is the nil-object error. Relative paths are made
    // absolute against the current folder.
    explicit RecentItemsMenuItem(const QString& file, QObject* parent = nullptr);
    ~RecentItemsMenuItem() override;

    // The absolute path of the entry's file, fixed at construction.
    const QString& Alias() const { return mAlias; }

    // The file, or none while the text no longer resolves. A resolved file may be gone.
    std::optional<QString> File() const;

    // Caption from the file's name and enabled, or disabled (caption kept) while unresolvable.
    void EnableMenu();
    // Hands the file to the application's open-document handling. Always false.
    bool Action();

    // The resolution File() uses: none for an empty or relative text, a text holding a NUL
    // character, or a path whose folder no longer exists.
    static std::optional<QString> resolve(const QString& referenceText);
    // The persistent reference text of a file: its absolute, cleaned path.
    static QString referenceText(const QString& file);

private:
    QString mAlias;
};
