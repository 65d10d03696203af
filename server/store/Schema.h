#pragma once

namespace standin {

// Bumped whenever a table changes; a store with another version is rebuilt
// from the seed (the stand-in keeps no data worth migrating).
constexpr int kSchemaVersion = 2;

// Creates every table and index on this thread's connection (empty store).
void createSchema();

// Names of every table, in an order that satisfies foreign keys.
const char *const *schemaTables();

} // namespace standin
