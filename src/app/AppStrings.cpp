#include "app/AppStrings.h"

#include <QLocale>
#include <QObject>
#include <QVariant>

#include "app/App.h"
#include "app/Language.h"
#include "platform/base/Exceptions.h"

namespace AppStrings
{

namespace
{

QString createdOnAt()
{
    const QDateTime built = App::BuildDate();
    const QLocale locale;
    return locale.toString(built.date(), QLocale::LongFormat) + QLatin1Char(' ')
        + locale.toString(built.time(), QLocale::LongFormat);
}

// Replaces every occurrence from left to right; an inserted value is not searched
// again for the token it replaced.
void replaceToken(QString& text, const QString& token, const QString& value)
{
    qsizetype from = 0;
    while ((from = text.indexOf(token, from, Qt::CaseInsensitive)) >= 0) {
        text.replace(from, token.size(), value);
        from += value.size();
    }
}

bool isContainer(const QObject* object)
{
    // Layout containers hold the window's controls in Qt; composite controls (combo
    // boxes, spin boxes, views) keep their inner editors to themselves.
    const char* name = object->metaObject()->className();
    return qstrcmp(name, "QWidget") == 0 || qstrcmp(name, "QFrame") == 0
        || object->inherits("QGroupBox") || object->inherits("QStackedWidget")
        || object->inherits("QTabWidget") || object->inherits("QScrollArea")
        || object->inherits("QSplitter") || object->inherits("QDockWidget");
}

void replaceProperty(QObject* object, const char* property)
{
    const QString text = object->property(property).toString();
    const QString replaced = ReplaceAppStrings(text);
    if (replaced != text)
        object->setProperty(property, replaced);
}

void replaceInControls(QObject* parent)
{
    // By index, reading the count anew: a replaced text may make a control add children.
    for (qsizetype i = 0; i < parent->children().size(); ++i) {
        QObject* child = parent->children().at(i);
        if (!child->isWidgetType())
            continue;
        if (child->inherits("QLabel") || child->inherits("QLineEdit"))
            replaceProperty(child, "text");
        else if (child->inherits("QTextEdit") || child->inherits("QPlainTextEdit"))
            replaceProperty(child, "plainText");
        else if (isContainer(child))
            replaceInControls(child);
    }
}

} // namespace

QString AppCopyright()
{
    return QStringLiteral("\u00A9 Quorvel");
}

QString AppURL()
{
    return QStringLiteral("https://tolvane.app");
}

QString AppEmail()
{
    return QStringLiteral("support@tolvane.app");
}

QString AppVersionLong()
{
    // Shown after a "Version:" caption, so the text does not say it again.
    return App::shortVersion() + QStringLiteral(" by Quorvel");
}

QString ReplaceAppStrings(const QString& text)
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString result = text;
    replaceToken(result, QStringLiteral("{AppName}"), Language::kAppName());
    replaceToken(result, QStringLiteral("{AppVersion_Short}"), App::shortVersion());
    replaceToken(result, QStringLiteral("{AppVersion_Long}"), AppVersionLong());
    replaceToken(result, QStringLiteral("{AppVersion_CreatedOnAt}"), createdOnAt());
    replaceToken(result, QStringLiteral("{AppCopyright}"), AppCopyright());
    replaceToken(result, QStringLiteral("{AppURL}"), AppURL());
    replaceToken(result, QStringLiteral("{AppEmail}"), AppEmail());
    return result;
}

void ReplaceAppStrings(QObject* window)
{
    QObject& target = requireObject(window, "window");
    replaceProperty(&target, "windowTitle");
    replaceInControls(&target);
}

} // namespace AppStrings
