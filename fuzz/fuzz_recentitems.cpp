// Arbitrary bytes as the recent-files list file: reading must never crash, hang or read
// outside the data, and never list more entries than the limit.
#include "menus/RecentItemsManager.h"

#include <QApplication>
#include <QMenu>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QMenu menu;
    menu.addSeparator();
    menu.addAction(QStringLiteral("clear"));
    RecentItemsManager list(&menu);
    list.setLimit(5);
    list.setData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (list.Count() > 5 || menu.actions().size() != list.Count() + 2)
        std::abort();
    (void)list.Data();
    return 0;
}
