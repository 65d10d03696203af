#pragma once

#include <QString>

namespace standin {

// Absolute addresses in answers start with the public origin
// (--public-origin, default: the listening origin).
void setPublicOrigin(const QString &origin);
QString publicOrigin();
// origin + path; an empty path gives an empty text.
QString publicUrl(const QString &path);

// Where the committed media live (the media folder of the source tree unless
// --media-dir says otherwise), and the data folder (store, uploads).
void setMediaDir(const QString &dir);
QString mediaDir();
// Media the build makes (the format episodes, encoded at build time): a
// relative name not in the media folder is looked up here.
void setGeneratedMediaDir(const QString &dir);
QString generatedMediaDir();
void setDataDir(const QString &dir);
QString dataDir();
QString uploadDir();

} // namespace standin
