#pragma once

#include "contact/eMailAddress.h"
#include "contact/phoneNumber.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <string>

class Contact;

// The kinds a line's TYPE words, or the X-ABLabel of its group, state.
struct vCardKinds {
    bool work = false;
    bool home = false;
    bool other = false;
    bool cell = false;
    bool fax = false;
    bool any() const { return work || home || other || cell || fax; }
};

// The kinds an X-ABLabel text names: Apple's "_$!<HomeFAX>!$_" and the like, or a label of
// the user's own ("Work", "Mobile"). A label that names none of them gives no kind.
vCardKinds kindsOfGroupLabel(const QString& label);

// What the parser knows about one card while it reads it.
struct vCardCardState {
    // The three addresses a card can fill.
    enum Address { HomeAddress, BusinessAddress, OtherAddress, AddressCount };

    // A grouped line whose own TYPE words say nothing, waiting for its group's X-ABLabel, which
    // producers write after it. Its phone or e-mail goes where the line stood.
    struct Waiting {
        QByteArray line;
        qsizetype phoneAt = 0;
        qsizetype eMailAt = 0;
    };
    struct GroupLabel {
        QByteArray group;
        vCardKinds kinds;
    };

    Contact* contact = nullptr;
    QList<phoneNumber> phones;
    QList<eMailAddress> eMails;

    bool nameGiven = false; // N held a name
    std::string fullNameLine; // the FN line, read at the end only if N gave no name
    bool jobTitleFromRole = false; // the job title came from ROLE, so TITLE may take its place
    unsigned addressesUsed = 0; // bit per Address
    QString addressLabels[AddressCount]; // the address as one text, from LABEL
    QList<GroupLabel> groupLabels; // through addGroupLabel
    QList<Waiting> waiting;
    // Per custom-field name taken: the number its next value tries first ("name 7").
    QHash<QString, int> customFieldNumbers;

    // Ready for a new card; lists keep their storage.
    void start(Contact& c);
    // The kinds the X-ABLabel of group stated; none when it stated none or has not come yet.
    // The first label of a group counts.
    const vCardKinds* kindsOfGroup(QByteArrayView group) const;
    void addGroupLabel(QByteArrayView group, const vCardKinds& kinds);

private:
    // The place of each group's label by its lower-case name, once a card has more than a few.
    QHash<QByteArray, qsizetype> mGroupIndex;
};
