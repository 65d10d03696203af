/*
 * Builds the SQLite store from a fixed list of statements, run in order on the calling thread's
 * connection, and then stamps the schema version. A second list names the tables for callers that
 * walk the whole store. Both lists end in a null pointer, the only mark that stops a loop over
 * them, so it has to stay last. A new table needs an entry in both lists, placed after the tables
 * it refers to.
 */
#include "store/Schema.h"

#include "store/Db.h"

namespace standin {

namespace {

// Parents stand before the tables that reference them: users and categories before podcasts,
// podcasts before albums and episodes, and those before album_episodes. Filling tables in this
// order satisfies the keys; emptying them needs the reverse, since several references have no
// delete action and block the loss of their parent. Two tables also point at themselves,
// categories through parent_id and comments through replied_comment_id, so there the order of rows
// matters as well: a top category goes in before its sub-categories. The compiler can't tell when
// a name here and a table in kStatements drift apart.
const char *const kTables[] = {
    "users", "sessions", "verification_codes", "outbox", "devices", "categories", "podcasts",
    "albums", "episodes", "album_episodes", "attachments", "tags", "episode_tags", "podcast_tags",
    "album_tags", "user_tags", "banners", "subscriptions", "episode_favorites", "album_favorites",
    "resources", "comments", "comment_resources", "notifications", "play_history", "play_records",
    "search_history", "account_deletions", "app_versions", "settings", nullptr,
};

// One statement per entry, since Qt's SQLite driver refuses several in one text; an index follows
// its table. Deleting a user cascades to sessions, favourites and comments, but fails while a
// podcast names that user as podcaster or a surviving comment mentions them. Deleting an episode
// leaves its album_episodes row with a NULL episode_id; UNIQUE permits several of these in an
// album because SQLite treats NULLs as distinct. Attachments and play_history name their owner by
// kind and id without a foreign key, so they outlive it unless removed separately. Subscriptions
// allow one row per user and podcast, so subscribing again must reuse it.
const char *const kStatements[] = {
    R"(CREATE TABLE users (
        id TEXT PRIMARY KEY,
        name TEXT UNIQUE NOT NULL,
        nickname TEXT,
        display_id TEXT,
        email TEXT UNIQUE,
        password_hash TEXT,
        password_salt TEXT,
        password_iterations INTEGER NOT NULL DEFAULT 0,
        gender INTEGER NOT NULL DEFAULT 0,
        age_range INTEGER NOT NULL DEFAULT 0,
        avatar_resource_id TEXT,
        avatar_file TEXT,
        identity_user_id TEXT,
        role_type INTEGER NOT NULL DEFAULT 0,
        is_support INTEGER NOT NULL DEFAULT 0,
        last_active_at TEXT,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE sessions (
        token_sha256 TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        expires_at TEXT NOT NULL))",
    "CREATE INDEX sessions_user ON sessions(user_id)",
    R"(CREATE TABLE verification_codes (
        id TEXT PRIMARY KEY,
        purpose TEXT NOT NULL,
        email TEXT NOT NULL,
        user_id TEXT,
        code_sha256 TEXT NOT NULL,
        expires_at TEXT NOT NULL,
        attempts INTEGER NOT NULL DEFAULT 0,
        used INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    "CREATE INDEX verification_codes_email ON verification_codes(email, purpose)",
    R"(CREATE TABLE outbox (
        id TEXT PRIMARY KEY,
        email TEXT NOT NULL,
        purpose TEXT NOT NULL,
        code TEXT NOT NULL,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE devices (
        id TEXT PRIMARY KEY,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE categories (
        id TEXT PRIMARY KEY,
        parent_id TEXT REFERENCES categories(id),
        name TEXT NOT NULL,
        rank INTEGER NOT NULL DEFAULT 0,
        is_top INTEGER NOT NULL DEFAULT 0,
        category_type INTEGER NOT NULL DEFAULT 1))",
    R"(CREATE TABLE podcasts (
        id TEXT PRIMARY KEY,
        podcaster_id TEXT NOT NULL REFERENCES users(id),
        category_id TEXT REFERENCES categories(id),
        name TEXT NOT NULL,
        one_word TEXT,
        description TEXT,
        logo_file TEXT,
        comments_enabled INTEGER NOT NULL DEFAULT 1,
        rank INTEGER NOT NULL DEFAULT 0,
        played_count INTEGER NOT NULL DEFAULT 0,
        subscription_base INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE albums (
        id TEXT PRIMARY KEY,
        podcast_id TEXT NOT NULL REFERENCES podcasts(id),
        category_id TEXT REFERENCES categories(id),
        name TEXT NOT NULL,
        description TEXT,
        logo_file TEXT,
        material_file TEXT,
        attachments_style TEXT NOT NULL DEFAULT 'list',
        finished INTEGER NOT NULL DEFAULT 0,
        is_private INTEGER NOT NULL DEFAULT 0,
        rank INTEGER NOT NULL DEFAULT 0,
        played_count INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE episodes (
        id TEXT PRIMARY KEY,
        podcast_id TEXT NOT NULL REFERENCES podcasts(id),
        name TEXT NOT NULL,
        description TEXT,
        episode_type INTEGER NOT NULL DEFAULT 1,
        media_file TEXT,
        duration_s INTEGER NOT NULL DEFAULT 0,
        size_bytes INTEGER NOT NULL DEFAULT 0,
        logo_file TEXT,
        publish_date TEXT NOT NULL,
        daily INTEGER NOT NULL DEFAULT 0,
        played_count INTEGER NOT NULL DEFAULT 0,
        liked_count INTEGER NOT NULL DEFAULT 0,
        shared_count INTEGER NOT NULL DEFAULT 0,
        download_count INTEGER NOT NULL DEFAULT 0))",
    "CREATE INDEX episodes_podcast ON episodes(podcast_id, publish_date)",
    R"(CREATE TABLE album_episodes (
        id TEXT PRIMARY KEY,
        album_id TEXT NOT NULL REFERENCES albums(id) ON DELETE CASCADE,
        episode_id TEXT REFERENCES episodes(id) ON DELETE SET NULL,
        sort INTEGER NOT NULL,
        UNIQUE(album_id, episode_id)))",
    R"(CREATE TABLE attachments (
        id TEXT PRIMARY KEY,
        owner_kind TEXT NOT NULL,
        owner_id TEXT NOT NULL,
        name TEXT,
        description TEXT,
        file TEXT NOT NULL,
        resource_type INTEGER NOT NULL,
        sort INTEGER NOT NULL DEFAULT 0))",
    "CREATE INDEX attachments_owner ON attachments(owner_kind, owner_id)",
    R"(CREATE TABLE tags (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL,
        description TEXT,
        rank INTEGER NOT NULL DEFAULT 0,
        is_hot INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE episode_tags (
        id TEXT PRIMARY KEY,
        episode_id TEXT NOT NULL REFERENCES episodes(id) ON DELETE CASCADE,
        tag_id TEXT NOT NULL REFERENCES tags(id),
        UNIQUE(episode_id, tag_id)))",
    R"(CREATE TABLE podcast_tags (
        id TEXT PRIMARY KEY,
        podcast_id TEXT NOT NULL REFERENCES podcasts(id) ON DELETE CASCADE,
        tag_id TEXT NOT NULL REFERENCES tags(id),
        UNIQUE(podcast_id, tag_id)))",
    R"(CREATE TABLE album_tags (
        album_id TEXT NOT NULL REFERENCES albums(id) ON DELETE CASCADE,
        tag_id TEXT NOT NULL REFERENCES tags(id),
        PRIMARY KEY(album_id, tag_id)))",
    R"(CREATE TABLE user_tags (
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        tag_id TEXT NOT NULL REFERENCES tags(id),
        created_at TEXT NOT NULL,
        PRIMARY KEY(user_id, tag_id)))",
    R"(CREATE TABLE banners (
        id TEXT PRIMARY KEY,
        scope TEXT NOT NULL,
        content_type INTEGER NOT NULL,
        content_id TEXT,
        title TEXT,
        link TEXT,
        image_file TEXT NOT NULL,
        rank INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE subscriptions (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        podcast_id TEXT NOT NULL REFERENCES podcasts(id),
        subscribed_at TEXT NOT NULL,
        unsubscribed INTEGER NOT NULL DEFAULT 0,
        unsubscribed_at TEXT,
        last_viewed_at TEXT,
        UNIQUE(user_id, podcast_id)))",
    R"(CREATE TABLE episode_favorites (
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        episode_id TEXT NOT NULL REFERENCES episodes(id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        PRIMARY KEY(user_id, episode_id)))",
    R"(CREATE TABLE album_favorites (
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        album_id TEXT NOT NULL REFERENCES albums(id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        PRIMARY KEY(user_id, album_id)))",
    R"(CREATE TABLE resources (
        id TEXT PRIMARY KEY,
        owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        stored_name TEXT NOT NULL,
        mime TEXT NOT NULL,
        size INTEGER NOT NULL,
        original_name TEXT,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE comments (
        id TEXT PRIMARY KEY,
        entity_type INTEGER NOT NULL,
        episode_id TEXT REFERENCES episodes(id) ON DELETE CASCADE,
        podcast_id TEXT REFERENCES podcasts(id),
        replied_comment_id TEXT REFERENCES comments(id) ON DELETE CASCADE,
        mention_user_id TEXT REFERENCES users(id),
        commenter_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        text TEXT NOT NULL DEFAULT '',
        app_comment_type INTEGER NOT NULL DEFAULT 0,
        podcast_comment_type INTEGER NOT NULL DEFAULT 0,
        platform_type INTEGER NOT NULL DEFAULT 0,
        app_version TEXT,
        liked_count INTEGER NOT NULL DEFAULT 0,
        topped INTEGER NOT NULL DEFAULT 0,
        is_private INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    "CREATE INDEX comments_episode ON comments(episode_id, created_at)",
    "CREATE INDEX comments_replied ON comments(replied_comment_id, created_at)",
    R"(CREATE TABLE comment_resources (
        comment_id TEXT NOT NULL REFERENCES comments(id) ON DELETE CASCADE,
        resource_id TEXT NOT NULL REFERENCES resources(id) ON DELETE CASCADE,
        PRIMARY KEY(comment_id, resource_id)))",
    R"(CREATE TABLE notifications (
        id TEXT PRIMARY KEY,
        receiver_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        kind INTEGER NOT NULL,
        related_comment_id TEXT NOT NULL REFERENCES comments(id) ON DELETE CASCADE,
        is_read INTEGER NOT NULL DEFAULT 0,
        read_at TEXT,
        created_at TEXT NOT NULL))",
    "CREATE INDEX notifications_receiver ON notifications(receiver_id, kind, created_at)",
    R"(CREATE TABLE play_history (
        id TEXT PRIMARY KEY,
        owner_kind TEXT NOT NULL,
        owner_id TEXT NOT NULL,
        episode_id TEXT NOT NULL REFERENCES episodes(id) ON DELETE CASCADE,
        album_id TEXT REFERENCES albums(id),
        current_duration INTEGER NOT NULL DEFAULT 0,
        total_duration INTEGER NOT NULL DEFAULT 0,
        finished INTEGER NOT NULL DEFAULT 0,
        last_played_at TEXT NOT NULL,
        UNIQUE(owner_kind, owner_id, episode_id)))",
    R"(CREATE TABLE play_records (
        id TEXT PRIMARY KEY,
        episode_id TEXT,
        album_id TEXT,
        play_type INTEGER NOT NULL,
        owner_kind TEXT,
        owner_id TEXT,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE search_history (
        id TEXT PRIMARY KEY,
        owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        keyword TEXT NOT NULL,
        search_count INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        UNIQUE(owner_id, keyword)))",
    R"(CREATE TABLE account_deletions (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        status TEXT NOT NULL,
        reason TEXT,
        requested_at TEXT NOT NULL,
        scheduled_at TEXT NOT NULL,
        cancelled_at TEXT,
        cancellation_reason TEXT))",
    R"(CREATE TABLE app_versions (
        id TEXT PRIMARY KEY,
        platform_type INTEGER NOT NULL DEFAULT 0,
        version_number TEXT,
        version_code INTEGER NOT NULL DEFAULT 0,
        force_update INTEGER NOT NULL DEFAULT 0,
        release_notes TEXT,
        release_date TEXT))",
    R"(CREATE TABLE settings (
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL))",
    nullptr,
};

} // namespace

// Expects an empty store: the statements have no IF NOT EXISTS, so a table that is already there
// makes exec() throw at that entry, and the rest is not run. No transaction is opened here, so
// each statement commits by itself unless the caller holds a Transaction. SQLite can roll back
// CREATE TABLE and CREATE INDEX, so inside a Transaction a failure part of the way leaves none of
// the new tables behind.
void createSchema()
{
    // SQLite does not check at CREATE TABLE that a referenced table exists. A misspelt parent name
    // therefore passes this loop and shows up only later, when a row is written to the child table
    // with foreign keys on.
    for (const char *const *statement = kStatements; *statement; ++statement)
        exec(QString::fromUtf8(*statement));
    exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
}

// Hands out the static array itself, so the caller frees nothing and the pointer stays valid for
// the life of the program. No length comes with it: walk it until the null entry, as
// createSchema() does with its own list. SQLite can't bind a table name to a `?`, so a caller has
// to put these names into the SQL text.
const char *const *schemaTables()
{
    return kTables;
}

} // namespace standin
