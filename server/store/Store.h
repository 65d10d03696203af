#pragma once

#include <QString>

namespace standin {

// Prepares <dataDir>/standin.db: kept when it has the current schema version,
// otherwise copied from <dataDir>/standin-template.db (which is built from the
// seed when missing or outdated). `reset` rebuilds both from the seed.
// Returns false (after a message on stderr) when the store cannot be made.
bool openStore(const QString &dataDir, bool reset);

// Builds a seeded store at `path` (used to make the template once at build time).
bool buildTemplate(const QString &path);

// Restores every table from the template while the server runs (T01).
void resetFromTemplate();

} // namespace standin
