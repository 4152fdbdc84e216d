#pragma once

#include "contact/eMailAddress.h"
#include "contact/phoneNumber.h"

#include <QByteArrayView>
#include <QList>
#include <memory>

class Contact;
class cvCardLine;
class vCardBirthdateText;
class vCardSharedTexts;

// Fills contacts from the content lines of cards, one card after the other. Each known
// property name has its own small handler; lines of other properties are ignored. No line
// depends on an earlier one: folded photo data arrives already joined (see vCardLineReader).
// What the parser keeps from card to card (the birth-date format, texts that recur) belongs
// to the file.
class vCardCardParser
{
public:
    vCardCardParser();
    ~vCardCardParser();

    // The contact the following lines fill; call before the first line of every card.
    void startCard(Contact& contact) { mContact = &contact; }
    // Handles one content line (trimmed here). BEGIN, VERSION and unknown lines change nothing.
    void handleLine(QByteArrayView line);
    // Completes the contact after the card's last line: its phones and e-mails are gathered
    // while the card is read and appended here, in card order.
    void finishCard();

    // Parses every line of one card's bytes (UTF-8) into contact, up to its END:VCARD line.
    static void parseCard(Contact& contact, QByteArrayView cardBytes);

private:
    Contact* mContact = nullptr;
    QList<phoneNumber> mPhones;
    QList<eMailAddress> mEMails;
    // Made at the first line that is read.
    std::unique_ptr<vCardBirthdateText> mBirthdates;
    std::unique_ptr<vCardSharedTexts> mSharedTexts;
};
