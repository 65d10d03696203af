// Share links and router locations from anywhere: the link parser, the
// navigation they lead to, and the router's own parsing. Any text used as an
// id must survive a round trip through a generated link.

#include "FuzzTarget.h"

#include "nav/AppRouter.h"
#include "nav/DeepLinkUtils.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// Built on the first call and shared by every later input. The application object is declared
// first, so it exists before the router and the Navigator are set up; the Navigator is on the heap
// and is never deleted here.
Navigator &navigator()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static too.
    static int argc = 1;
    static char name[] = "fuzz_links";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Navigator *nav = [] {
        qInstallMessageHandler(quiet);
        AppRouter::initialize();
        auto *n = new Navigator();
        n->attach();
        n->start();
        return n;
    }();
    return *nav;
}

[[noreturn]] void broken(const char *what, const QString &id)
{
    // Hex keeps control characters and non-ASCII ids readable in the log; the abort is what the
    // fuzzer or the replay run sees as a failure.
    std::fprintf(stderr, "%s: %s\n", what, id.toUtf8().toHex().constData());
    std::abort();
}

// Each kind is checked in two hops: the generated link must parse back to the same id, then the
// route from that parse must match the kind's pattern and hand the page the same id.
void roundTrip(const QString &id)
{
    struct Kind
    {
        QString link;
        QString routePath;
        QString pageName;
        // The argument name under which the page gets its id; it differs by page, so it cannot be
        // derived from the pattern.
        QString key;
    };
    const Kind kinds[] = {
        {DeepLinkUtils::generatePodcastLink(id), QStringLiteral("/podcast/:podcastId"),
         QStringLiteral("ProgramDetailsPage"), QStringLiteral("CategoryId")},
        {DeepLinkUtils::generateAlbumLink(id), QStringLiteral("/album/:albumId"), QStringLiteral("RecColDetailsPage"),
         QStringLiteral("albumId")},
        {DeepLinkUtils::generateEpisodeLink(id, true, 3), QStringLiteral("/episode/:episodeId"),
         QStringLiteral("AudioPlayingPage"), QStringLiteral("EpisodeId")},
    };
    for (const Kind &kind : kinds) {
        const auto parsed = DeepLinkUtils::parseDeepLink(kind.link);
        if (!parsed || parsed->value(QStringLiteral("id")).toString() != id)
            broken("id lost in a link", id);
        const RouteMatch route = AppRouter::matchRoute(kind.routePath, parsed->value(QStringLiteral("route")).toString());
        if (route.pageName != kind.pageName || route.argument.toMap().value(kind.key).toString() != id)
            broken("route of another page", id);
    }
    // Search has no entry in the table: only its keyword is compared, not the page it leads to.
    const auto search = DeepLinkUtils::parseDeepLink(DeepLinkUtils::generateSearchLink(id));
    if (!search || search->value(QStringLiteral("keyword")).toString() != id)
        broken("keyword lost in a link", id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Navigator &nav = navigator();
    // Invalid UTF-8 becomes U+FFFD here, so the text can differ from the input; the parsers take
    // it anyway, while the round trip runs only when the bytes convert back unchanged.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    (void)DeepLinkUtils::isValidDeepLink(text);
    (void)DeepLinkUtils::parseDeepLinkValue(text);
    (void)AppRouter::parseQuery(text);
    (void)AppRouter::match(text);
    (void)AppRouter::match(text, QVariantMap{{QStringLiteral("x"), 1}});
    // Pages opened by this input are popped again, or the one shared stack would grow from input
    // to input.
    if (DeepLinkUtils::navigateToDeepLink(text)) {
        while (nav.canPop())
            nav.pop();
    }
    // Any non-empty id that is valid text.
    if (!text.isEmpty() && text.toUtf8() == QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)))
        roundTrip(text);
    // No event loop runs here, so objects released with deleteLater() would pile up without this
    // call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
