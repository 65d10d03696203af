/*
 * Holds the latest share for a QML panel. share() stores the text, subject and origin, and the
 * panel's copy, link and mail buttons then work from those stored values. All properties notify
 * through the one changed() signal, so the fields are set before it is emitted. close() only
 * clears the open flag; the rest stays until the next share.
 */
#include "service/share/DesktopShareSheet.h"

#include "base/UrlLauncherUtils.h"
#include "utils/AppUtils.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

DesktopShareSheet &DesktopShareSheet::instance()
{
    static DesktopShareSheet sheet;
    return sheet;
}

DesktopShareSheet *DesktopShareSheet::create(QQmlEngine *, QJSEngine *)
{
    // Without CppOwnership the QML engine could delete this function-local static, which C++
    // callers also reach through instance().
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QCoro::Task<void> DesktopShareSheet::share(QString text, QString subject, std::optional<QRectF> origin)
{
    m_text = std::move(text);
    m_subject = std::move(subject);
    m_origin = origin;
    m_open = true;
    Q_EMIT changed();
    co_return;
}

QString DesktopShareSheet::firstWebAddress(const QString &text)
{
    static const QRegularExpression address(uR"(https?://[^\s]+)"_s, QRegularExpression::CaseInsensitiveOption);
    const auto match = address.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QUrl DesktopShareSheet::mailUrl(const QString &subject, const QString &body)
{
    // Encoding keeps reserved characters inside their field: "A&B" becomes "A%26B", so the
    // ampersand cannot start a new mail field.
    return QUrl(u"mailto:?subject="_s + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + u"&body="_s
                    + QString::fromLatin1(QUrl::toPercentEncoding(body)),
                QUrl::StrictMode);
}

void DesktopShareSheet::copyAgain()
{
    auto *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(m_text);
    AppUtils::instance().showToast(copiedToast());
}

bool DesktopShareSheet::openLink()
{
    const QString address = link();
    return !address.isEmpty() && UrlLauncherUtils::tryLaunchUrl(address);
}

bool DesktopShareSheet::sendMail()
{
    return QDesktopServices::openUrl(mailUrl(m_subject, m_text));
}

void DesktopShareSheet::close()
{
    // Closing an already closed sheet emits nothing.
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT changed();
}
