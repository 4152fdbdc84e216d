#pragma once

#include <QByteArrayView>

class Contact;
class cvCardLine;

// Fills one contact from the content lines of one card. Each known property name has its own
// small handler; lines of other properties are ignored. The parser keeps no state between
// lines: folded photo data arrives already joined (see vCardLineReader).
class vCardCardParser
{
public:
    explicit vCardCardParser(Contact& contact)
        : mContact(contact)
    {
    }

    // Handles one content line (trimmed here). BEGIN, VERSION and unknown lines change nothing.
    void handleLine(QByteArrayView line);

    // Parses every line of one card's bytes (UTF-8) into contact, up to its END:VCARD line.
    static void parseCard(Contact& contact, QByteArrayView cardBytes);

private:
    Contact& mContact;
};
