// The field lists are built once per run; with other than the English texts in force at that
// first call they leave out the suffix. Its own test program, so the lists are still unbuilt.

#include <QLocale>
#include <QtTest>

#include "app/Language.h"
#include "contact/Contact.h"

using eNums::eFieldName;

class TestContactNamesTranslated : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Language::setTranslation("de",
            { { "Language.kFirstName", "Vorname" }, { "Language.kHomeProvince", "Bundesland" },
                { "Language.kSkypeName", "Skype-Name" } });
        QVERIFY(!Language::isEnglish());
    }

    void listsWithoutSuffix()
    {
        const QList<eFieldName>& importable = Contact::getImportableFieldNames();
        const QList<eFieldName>& exportable = Contact::getExportableFieldNames();
        QCOMPARE(importable.size(), 47);
        QCOMPARE(exportable.size(), 45);
        QVERIFY(!importable.contains(eFieldName::suffix));
        QVERIFY(!exportable.contains(eFieldName::suffix));
        QCOMPARE(exportable.at(9), eFieldName::businessStreet);

        // Frozen: English texts later do not bring the suffix back.
        Language::clearTranslations();
        QVERIFY(Language::isEnglish());
        QCOMPARE(&Contact::getImportableFieldNames(), &importable);
        QCOMPARE(Contact::getImportableFieldNames().size(), 47);
    }

    void headingsFollowTheTexts()
    {
        Language::setTranslation("de",
            { { "Language.kFirstName", "Vorname" }, { "Language.kHomeProvince", "Bundesland" },
                { "Language.kSkypeName", "Skype-Name" } });
        QCOMPARE(eNums::getUserFriendlyFieldName(eFieldName::firstName), QString("Vorname"));
        QCOMPARE(eNums::getUserFriendlyFieldName(eFieldName::photoBinaryString),
            QString("photoBinaryString"));
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString("VORNAME"), eFieldName::firstName);
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString("first name"), eFieldName::unassigned);
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString("bundesland"), eFieldName::homeProvince);
        QCOMPARE(
            eNums::geteFieldNameForUserFriendlyString("home province"), eFieldName::homeProvince);
        // Skype is recognised by its fixed word only, whatever the heading reads.
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString("Skype-Name"), eFieldName::unassigned);
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString("skype"), eFieldName::skype);

        // A lookup made after the texts change sees the new texts.
        Language::clearTranslations();
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString("first name"), eFieldName::firstName);
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString("Vorname"), eFieldName::unassigned);
    }
};

QTEST_GUILESS_MAIN(TestContactNamesTranslated)
#include "tst_contact_names_translated.moc"
