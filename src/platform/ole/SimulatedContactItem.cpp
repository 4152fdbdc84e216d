// The contact item of the simulated Outlook with its user properties and attachments.

#include "SimulatedObject.h"

#include <QFile>
#include <QSaveFile>

#include "platform/base/Exceptions.h"

namespace ole
{

namespace
{

// AddPicture removes every attachment of this name, compared ignoring case, before adding its own,
// so after it the item has one picture attachment.
const QString kPictureAttachment = QStringLiteral("ContactPicture.jpg");

class SimUserProperty final : public SimulatedElement<StoredUserProperty>
{
public:
    using SimulatedElement::SimulatedElement;
    QString kind() const override { return QStringLiteral("UserProperty"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        requireArgs(member, args, 0, 0);
        if (is(member, "Value"))
            return Value(element().value);
        if (is(member, "Name"))
            return Value(element().name);
        if (is(member, "Type"))
            return Value::fromInt32(element().type);
        unknown(member);
    }

    // Only Value can be set, without arguments; an object is refused and any other value is kept
    // as its text, whatever the property's Type says.
    void assign(const QString& member, const Args& args, const Value& value) override
    {
        if (!is(member, "Value"))
            unknown(member);
        requireArgs(member, args, 0, 0);
        if (value.isObject())
            throw OLEException(QStringLiteral("A user property holds no object"));
        element().value = value.toText();
    }
};

// Wraps the contact item rather than its list, so Find and Add work on the item's current user
// properties.
class SimUserProperties final : public SimulatedElement<StoredContactItem>
{
public:
    using SimulatedElement::SimulatedElement;
    QString kind() const override { return QStringLiteral("UserProperties"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        auto wrap = [this](std::shared_ptr<StoredUserProperty> property) {
            return simulated<SimUserProperty>(simulationPtr(), std::move(property));
        };
        StoredContactItem& item = element();
        if (auto answered = answerCollection(member, args, item.userProperties, wrap))
            return *answered;
        if (is(member, "Find")) {
            requireArgs(member, args, 1, 2);
            // The name is looked up ignoring case; the optional second argument is accepted and
            // unused, and a name not found gives an empty Value.
            if (auto found = item.userProperty(textArgument(member, args, 0)))
                return wrap(found);
            return Value();
        }
        if (!is(member, "Add"))
            unknown(member);
        // Name, type, add to folder fields, display format.
        requireArgs(member, args, 2, 4);
        const QString name = textArgument(member, args, 0);
        const Value& type = args.at(1);
        // An empty name is refused with the same message as a taken one; taken is judged ignoring
        // case, so Add("notes") fails when "Notes" exists.
        if (name.isEmpty() || item.userProperty(name))
            throw OLEException(
                QStringLiteral("The item has a user property \"%1\" already").arg(name));
        // The type must be an integer Value; Int64 is accepted too and narrowed with a cast to
        // qint32.
        if (type.type() != Value::Type::Int32 && type.type() != Value::Type::Int64)
            throw OLEException(
                QStringLiteral("A user property type is a number, not %1").arg(type.debugText()));
        auto property = std::make_shared<StoredUserProperty>();
        property->name = name;
        property->type = qint32(type.toInt64());
        // The property joins the item this contact object works on, its own copy, and reaches the
        // store only when that object is saved.
        item.userProperties.append(property);
        return wrap(property);
    }
};

class SimAttachment final : public SimulatedElement<StoredAttachment>
{
public:
    using SimulatedElement::SimulatedElement;
    QString kind() const override { return QStringLiteral("Attachment"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        requireArgs(member, args, 0, 0);
        if (is(member, "FileName") || is(member, "DisplayName"))
            return Value(element().fileName);
        // The size is the byte count of the data, cast to 32 bits.
        if (is(member, "Size"))
            return Value::fromInt32(qint32(element().data.size()));
        unknown(member);
    }

    void invoke(const QString& member, const Args& args) override
    {
        if (!is(member, "SaveAsFile"))
            unknown(member);
        requireArgs(member, args, 1, 1);
        const QString path = textArgument(member, args, 0);
        const QByteArray& data = element().data;
        // Like Outlook, it writes wherever the path leads, through a link too: keeping links
        // out of the way is the caller's business.
        QSaveFile file(path);
        // An empty path, a failed open, a short write or a failed commit all raise the same error,
        // with the file's error text.
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size()
            || !file.commit())
            throw OLEException(QStringLiteral("Cannot save the attachment to \"%1\": %2")
                                   .arg(path, file.errorString()));
    }
};

class SimAttachments final : public SimulatedElement<StoredContactItem>
{
public:
    using SimulatedElement::SimulatedElement;
    QString kind() const override { return QStringLiteral("Attachments"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        auto wrap = [this](std::shared_ptr<StoredAttachment> attachment) {
            return simulated<SimAttachment>(simulationPtr(), std::move(attachment));
        };
        if (auto answered = answerCollection(member, args, element().attachments, wrap))
            return *answered;
        unknown(member);
    }
};

class SimContactItem final : public SimulatedElement<StoredContactItem>
{
public:
    SimContactItem(std::shared_ptr<OutlookSimulation> simulation,
        std::shared_ptr<StoredContactItem> item, std::shared_ptr<StoredContactItem> read)
        : SimulatedElement(std::move(simulation), std::move(item))
        , mRead(std::move(read))
    {
    }
    QString kind() const override { return QStringLiteral("ContactItem"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        requireArgs(member, args, 0, 0);
        // Both collection objects are made fresh over this object's item on each read, so they see
        // the item's latest lists.
        if (is(member, "UserProperties"))
            return simulated<SimUserProperties>(simulationPtr(), elementPtr());
        if (is(member, "Attachments"))
            return simulated<SimAttachments>(simulationPtr(), elementPtr());
        // Every other member is read as a contact property; get raises OLEException for a name no
        // contact item has.
        simulation().follow(element());
        return element().get(member);
    }

    void assign(const QString& member, const Args& args, const Value& value) override
    {
        requireArgs(member, args, 0, 0);
        // set raises OLEException for an unknown name, a value of the wrong kind and the read-only
        // entry ID; a set value stays on this object until Save.
        element().set(member, value);
    }

    void invoke(const QString& member, const Args& args) override
    {
        if (is(member, "Save")) {
            requireArgs(member, args, 0, 0);
            // The next save changes what was changed since this one.
            if (auto saved = simulation().saveItem(element(), mRead))
                mRead = std::move(saved);
            return;
        }
        if (is(member, "AddPicture")) {
            requireArgs(member, args, 1, 1);
            addPicture(textArgument(member, args, 0));
            return;
        }
        unknown(member);
    }

private:
    // Outlook keeps one contact picture, as an attachment of a fixed name.
    void addPicture(const QString& path)
    {
        // The file is read before the attachments change, so a path that cannot be opened leaves
        // them as they were.
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            throw OLEException(
                QStringLiteral("Cannot read the picture \"%1\": %2").arg(path, file.errorString()));
        auto picture = std::make_shared<StoredAttachment>();
        picture->fileName = kPictureAttachment;
        picture->data = file.readAll();
        // Example: [contactpicture.JPG, notes.txt] becomes [notes.txt, ContactPicture.jpg]: the
        // old picture goes, whatever its case, and the new one is put last.
        element().attachments.removeIf([](const std::shared_ptr<StoredAttachment>& attachment) {
            return attachment->fileName.compare(kPictureAttachment, Qt::CaseInsensitive) == 0;
        });
        element().attachments.append(picture);
    }

    // The store's item as this object was made from it, or last saved it: a save changes in
    // the store's item only what was changed here since. Nothing for a new item.
    std::shared_ptr<StoredContactItem> mRead;
};

} // namespace

// The object works on its own copy of the item, as an Outlook item does: what is set on it
// reaches the store with its Save, and is dropped with the object otherwise.
Object newContactItem(std::shared_ptr<OutlookSimulation> simulation,
    std::shared_ptr<StoredContactItem> item, std::shared_ptr<StoredContactItem> read)
{
    return simulated<SimContactItem>(std::move(simulation), std::move(item), std::move(read));
}

} // namespace ole
