#include "ui/AppFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAppFonts, "heyin.ui.fonts")

namespace AppFonts {

QString directory()
{
    // The app, the tests and the benchmarks all load the one core library:
    // its folder is where the build put the faces.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&AppFonts::install), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u"/fonts"_s;
    return QCoreApplication::applicationDirPath() + u"/fonts"_s;
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    const QDir dir(directory());
    for (const QString &file : {u"HeyinSansSC-Regular.otf"_s, u"HeyinSansSC-Bold.otf"_s}) {
        // By path: FreeType maps the file and reads only the glyphs drawn.
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0)
            qCWarning(lcAppFonts) << "the app's Chinese face could not be loaded:" << dir.filePath(file);
    }

    // The desktop's face by its real name: in a list of families Qt takes
    // each name as it stands, and an alias ("Sans Serif") would be passed
    // over, leaving Latin text to the Chinese faces.
    QFont font = QGuiApplication::font();
    font.setFamilies(families(QFontInfo(font).family()));
    QGuiApplication::setFont(font);
}

QStringList families(const QString &desktopFamily)
{
    const QStringList chinese{QString::fromUtf16(kChineseFamily), QString::fromUtf16(kChineseFallbackFamily)};
    if (chinese.contains(desktopFamily))
        return chinese;
    if (QFontDatabase::writingSystems(desktopFamily).contains(QFontDatabase::SimplifiedChinese))
        return chinese + QStringList{desktopFamily};
    return QStringList{desktopFamily} + chinese;
}

} // namespace AppFonts
