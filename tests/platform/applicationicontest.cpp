/*
 * Checks how an application's icon is found from three sources: raw _NET_WM_ICON values, desktop
 * entry files, and an image file scaled to a wanted size. The first check is table-driven; the
 * other two write their inputs into one temporary directory shared by the test object, under
 * different names, so the slots can run in any order. A source that yields nothing must come back
 * as an empty optional.
 */
#include "platform/x11/ApplicationIcon.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtTest/QTest>

namespace {

// A _NET_WM_ICON size block: width, height, then the pixels, all of one colour.
QList<quint32> block(quint32 width, quint32 height, QRgb colour)
{
    // Braces make a list of these two values; parentheses would pick the constructor that takes a
    // size and a fill value.
    QList<quint32> values { width, height };
    for (quint32 i = 0; i < width * height; ++i)
        values.append(colour);
    return values;
}

} // namespace

class ApplicationIconTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives the path written, or an empty string if the file cannot be opened. The file is closed
    // on return, so a lookup afterwards sees the full content.
    QString writeEntry(const QString &folder, const QString &file, const QByteArray &content)
    {
        QDir().mkpath(m_dir.filePath(folder));
        QFile out(QDir(m_dir.filePath(folder)).filePath(file));
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(content);
        return out.fileName();
    }

private Q_SLOTS:
    void netWmIconPicksASize_data()
    {
        QTest::addColumn<QList<quint32>>("values");
        QTest::addColumn<int>("width"); // 0: none
        const QRgb red = qRgba(255, 0, 0, 255);
        const QRgb blue = qRgba(0, 0, 255, 128);
        // Only the block that should win is blue. The 128 block comes before the 64 one, so taking
        // the first that is large enough would fail.
        QTest::newRow("smallest at least the wanted size")
            << (block(16, 16, red) + block(128, 128, red) + block(64, 64, blue) + block(32, 32, red)) << 64;
        // 48 sits in the middle, so neither the first nor the last block passes by position.
        QTest::newRow("all smaller: the largest")
            << (block(16, 16, red) + block(48, 48, blue) + block(32, 32, red)) << 48;
        QTest::newRow("all larger: the smallest") << (block(256, 256, red) + block(96, 96, blue)) << 96;
        // The second header announces 64 x 64 = 4096 pixels, but two follow.
        QTest::newRow("a truncated size is dropped, earlier sizes stand")
            << (block(16, 16, red) + QList<quint32> { 64, 64, red, red }) << 16;
        QTest::newRow("empty") << QList<quint32>() << 0;
        // 0 x 4 needs no pixels, so a check of the remaining length alone would let this through.
        QTest::newRow("zero width") << QList<quint32> { 0, 4, red } << 0;
        // In 32 bits this product wraps to 1, exactly the one pixel given, so the size must be
        // checked without wrapping.
        QTest::newRow("sizes that overflow") << QList<quint32> { 0xFFFFFFFF, 0xFFFFFFFF, red } << 0;
    }
    void netWmIconPicksASize()
    {
        QFETCH(QList<quint32>, values);
        QFETCH(int, width);
        const auto image = ApplicationIcon::fromNetWmIcon(values, 64);
        QCOMPARE(image.has_value(), width > 0);
        if (!image)
            return;
        QCOMPARE(image->width(), width);
        QCOMPARE(image->height(), width);
        // The chosen block's own pixels, alpha kept.
        const QRgb expected = width == 64 || width == 48 || width == 96 ? qRgba(0, 0, 255, 128) : qRgba(255, 0, 0, 255);
        // The bottom right pixel is the block's last value, so a wrong start or row length shows
        // here.
        QCOMPARE(image->pixel(width - 1, width - 1), expected);
    }

    void desktopEntryForAClass()
    {
        const QString user = m_dir.filePath(u"user"_qs);
        const QString system = m_dir.filePath(u"system"_qs);
        // Both folders hold the same file name with different icons, so the result tells which
        // folder was used.
        writeEntry(u"user"_qs, u"firefox.desktop"_qs, "[Desktop Entry]\nName=Firefox\nIcon=user-firefox\n");
        writeEntry(u"system"_qs, u"firefox.desktop"_qs, "[Desktop Entry]\nIcon=system-firefox\n");
        writeEntry(u"system"_qs, u"org.gnome.TextEditor.desktop"_qs,
            "# editor\n[Desktop Entry]\nName=Text Editor\nStartupWMClass=Gnome-text-editor\nIcon=org.gnome.TextEditor\n"
            "[Desktop Action new]\nIcon=wrong\n");
        // There is no main group here, so neither the icon nor the class may count.
        writeEntry(u"system"_qs, u"actions.desktop"_qs, "[Desktop Action x]\nIcon=not-main\nStartupWMClass=Tool\n");
        writeEntry(u"system"_qs, u"noicon.desktop"_qs, "[Desktop Entry]\nName=No icon\n");
        const QStringList dirs { user, system };

        // By name, the lower-cased class too; the user's folder wins.
        QCOMPARE(ApplicationIcon::desktopEntryIcon(u"Firefox"_qs, u"Navigator"_qs, dirs), u"user-firefox"_qs);
        QCOMPARE(ApplicationIcon::desktopEntryIcon(u"Firefox"_qs, u"Navigator"_qs, { system }), u"system-firefox"_qs);
        // By StartupWMClass, case aside; keys outside the main group are not read.
        QCOMPARE(
            ApplicationIcon::desktopEntryIcon(u"gnome-text-editor"_qs, QString(), dirs), u"org.gnome.TextEditor"_qs);
        QCOMPARE(ApplicationIcon::desktopEntryIcon(u"Tool"_qs, QString(), dirs), std::nullopt);
        // The entry is found by its name, but has no Icon key.
        QCOMPARE(ApplicationIcon::desktopEntryIcon(u"noicon"_qs, QString(), dirs), std::nullopt);
        QCOMPARE(ApplicationIcon::desktopEntryIcon(QString(), QString(), dirs), std::nullopt);
        // A class naming a path reaches no file outside the folders.
        QCOMPARE(ApplicationIcon::desktopEntryIcon(u"../user/firefox"_qs, QString(), { system }), std::nullopt);
    }

    void iconImageFromAFile()
    {
        QImage picture(128, 64, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        const QString path = m_dir.filePath(u"icon.png"_qs);
        // PNG is lossless, which the exact colour comparison below relies on.
        QVERIFY(picture.save(path));
        const auto image = ApplicationIcon::iconImage(path, 64);
        QVERIFY(image);
        // 128 x 64 is halved to fit 64, keeping its proportions.
        QCOMPARE(image->size(), QSize(64, 32));
        QCOMPARE(QColor(image->pixel(10, 10)), QColor(Qt::green));
        QCOMPARE(ApplicationIcon::iconImage(m_dir.filePath(u"missing.png"_qs), 64), std::nullopt);
        QCOMPARE(ApplicationIcon::iconImage(QString(), 64), std::nullopt);
    }
};

QTEST_MAIN(ApplicationIconTest)
#include "applicationicontest.moc"
