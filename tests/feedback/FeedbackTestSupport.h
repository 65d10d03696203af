#pragma once

#include "base/AppError.h"
#include "base/GlobalLoader.h"
#include "base/ToastHost.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "support/AppSignIn.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "ui/ImagePicker.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>

namespace feedbacktest {

inline const QString kUploadPath = QStringLiteral("/api/podcast-management/resource/create-app-resource");
inline const QString kAppCommentPath = QStringLiteral("/api/podcast-management/comments/create-app-comment");
inline const QString kPodcastCommentPath = QStringLiteral("/api/podcast-management/comments/create-podcast-comment");

// Signed in as a seeded user, the way a sign-in leaves the app: the token in
// the preferences and on the REST client.
inline void signIn(StandinServer &server, const QString &userSlug = QStringLiteral("user/demo"))
{
    const QString token = server.tokenFor(userSlug);
    UserData::getInstance().setStringValue(PrefKeys::token, token);
    AppNet::instance().addTokenToHead(token);
}

inline void signOut()
{
    UserData::getInstance().setStringValue(PrefKeys::token, QString());
    AppNet::instance().addTokenToHead(QString());
}

// A small real picture file; `format` "PNG" or "JPEG".
inline QString writePicture(const QDir &dir, const QString &name, const QColor &colour, const char *format = "PNG")
{
    QImage image(24, 18, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

// Answers the picture chooser's pick as told, without any file dialog: the
// fixed file, nothing (the listener cancelled), or a picker error.
class PickerDouble : public ImagePicker
{
public:
    enum Answer { Path, Nothing, Raise };
    static inline Answer answer = Path;
    static inline QString path;
    QCoro::Task<std::optional<QString>> pickImage(ImagePickOptions) override
    {
        const Answer given = answer;
        if (given == Raise)
            throw AppError(QStringLiteral("无法读取图片"));
        if (given == Nothing)
            co_return std::nullopt;
        co_return std::optional<QString>(path);
    }
};

// True once the item and every item above it are fully shown (a dialog's
// opening transition has ended). An eased transition may come to rest a hair
// below 1, which draws the same.
inline bool fullyShown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() < 0.999 || i->scale() < 0.999)
            return false;
    }
    return item != nullptr;
}

// The chooser builds the desktop file dialog with its panel, which takes a
// while on a busy machine: waits for it allow this long.
inline constexpr int kChooserWaitMs = 20000;

// The picture chooser's panel, once it has finished opening; null otherwise.
inline QQuickItem *shownChooser(QQuickWindow *window)
{
    QQuickItem *chooser = PageRig::visibleItem(window->contentItem(), QStringLiteral("carmeGalleryDialog"));
    return fullyShown(chooser) ? chooser : nullptr;
}

// True once no chooser is left in the window (its closing fade has ended too,
// so a click lands on the page again).
inline bool chooserGone(QQuickWindow *window)
{
    return PageRig::visibleItems(window->contentItem(), QStringLiteral("carmeGalleryDialog")).isEmpty();
}

// The chooser lies along the window's bottom edge, centred, as wide as the
// window up to a sheet's width (600), with both of its entries inside the window.
inline bool chooserAtTheBottom(QQuickWindow *window, QQuickItem *chooser)
{
    if (!chooser)
        return false;
    const QRectF panel = chooser->mapRectToScene(QRectF(0, 0, chooser->width(), chooser->height()));
    const QRectF inWindow(0, 0, window->width(), window->height());
    // Within a point: the opening zoom may rest a hair below full size.
    if (qAbs(panel.bottom() - inWindow.bottom()) > 1 || qAbs(panel.center().x() - inWindow.center().x()) > 1
        || qAbs(panel.width() - std::min<qreal>(inWindow.width(), 600)) > 1 || panel.height() < 1)
        return false;
    for (const QString &name : {QStringLiteral("galleryEntry"), QStringLiteral("cancelEntry")}) {
        QQuickItem *entry = PageRig::visibleItem(chooser, name);
        if (!entry || !inWindow.adjusted(-1, -1, 1, 1).contains(entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()))))
            return false;
    }
    return true;
}

// Types ASCII text into the focused item of the window.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The logged requests to `path` after `since`, in order.
inline QList<QJsonObject> requestsTo(StandinServer &server, const QString &path, qint64 since)
{
    QList<QJsonObject> out;
    for (const QJsonValue &value : server.requests(since)) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("path")).toString() == path)
            out << entry;
    }
    return out;
}

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QJsonObject bodyOf(const QJsonObject &entry)
{
    return QJsonDocument::fromJson(entry.value(QStringLiteral("body")).toString().toUtf8()).object();
}

// The file names of the server's last `count` stored uploads, in the order
// they arrived (the request log keeps no multipart body).
inline QStringList lastUploadedNames(StandinServer &server, int count)
{
    QStringList names;
    for (int i = count - 1; i >= 0; --i) {
        names << server
                     .storeValue(QStringLiteral("SELECT original_name FROM resources ORDER BY rowid DESC LIMIT 1 OFFSET ?"),
                                 {i})
                     .toString();
    }
    return names;
}

// The file name stored for an uploaded resource id.
inline QString uploadedNameOf(StandinServer &server, const QString &id)
{
    return server.storeValue(QStringLiteral("SELECT original_name FROM resources WHERE id = ?"), {id}).toString();
}

// The messages the global loader showed while it lives.
class LoaderMessages
{
public:
    LoaderMessages()
    {
        m_connection = QObject::connect(&GlobalLoader::instance(), &GlobalLoader::changed, [this] {
            const GlobalLoader &loader = GlobalLoader::instance();
            if (loader.inserted() && (m_seen.isEmpty() || m_seen.constLast() != loader.message()))
                m_seen << loader.message();
        });
    }
    ~LoaderMessages() { QObject::disconnect(m_connection); }
    QStringList seen() const { return m_seen; }

private:
    QMetaObject::Connection m_connection;
    QStringList m_seen;
};

} // namespace feedbacktest
