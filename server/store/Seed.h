#pragma once

// The seeded catalogue: deterministic, so tests can name rows by their slug.
// Slugs (documented in server/README.md): "podcast/<1..24>",
// "episode/<podcast>/<n>", "album/<podcast>/<1|2>", "category/<key>",
// "category/<key>/<n>", "tag/<1..30>", "user/demo", "user/listener",
// "user/newbie", "user/support", "user/host-<1..6>", "device/seeded",
// "comment/...", "banner/...", and the search shapes "podcast/abc/<1..10>",
// "episode/abc/<1..25>", "episode/xyz/<1..20>", "tag/english",
// "category/abc-collections", "album/abc-category/<1..25>", "album/abc/<1..3>",
// "album/xyz/<1..2>", and "podcast/formats", "album/formats",
// "episode/formats/<mp3|m4a|vorbis|opus|flac|wav|short>".

#include <QString>

namespace standin {

// Seed texts are written as UTF-8 literals.
inline QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// UUIDv5 of the slug in the stand-in's own namespace (lower case).
QString seedId(const QString &slug);

// Fills an empty store (schema already created) on this thread's connection.
void seedStore();

// Parts of seedStore, in this order.
void seedUsers();
void seedCatalogue();
void seedSearchCatalogue(); // part of seedCatalogue: the search and collection shapes
void seedFormatsCatalogue(); // part of seedCatalogue: an episode in each audio format
void seedActivity(); // subscriptions, favourites, history, comments, notifications
void seedSettings(); // web addresses and the app version

// The seed's reference time: catalogue dates lie before it.
constexpr const char *kSeedBaseTime = "2025-03-05T08:07:00";

// The demo accounts' password (local use only; the server binds to loopback).
constexpr const char *kDemoPassword = "heyin-demo";

} // namespace standin
