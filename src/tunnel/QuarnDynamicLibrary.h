#pragma once

#include "tunnel/QuarnAbi.h"

#include <QLibrary>
#include <QString>

// The opened tunnel library. It exists only where a library path is
// configured (development and tests); elsewhere the first native call raises
// QuarnException::unsupported(). Once opened, the library stays loaded for the
// life of the process, because the proxy it started lives inside it.
class QuarnDynamicLibrary
{
public:
    static QuarnDynamicLibrary &instance();

    // The environment variable that names the library for development runs.
    static constexpr const char *kLibraryEnv = "HEYIN_QUARN_LIBRARY";

    // Overrides the environment; takes effect only before the first open.
    void setLibraryPath(const QString &path);
    QString libraryPath() const;

    // Opens the library and resolves the three functions once; raises
    // QuarnException when that is not possible.
    void openLibquarn();

    quarn_start_logging_fn startLoggingFn();
    quarn_start_fn startFn();
    quarn_free_result_fn freeResultFn();

private:
    QuarnDynamicLibrary() = default;

    QString m_path;
    bool m_pathSet = false;
    QLibrary m_library;
    quarn_start_logging_fn m_startLogging = nullptr;
    quarn_start_fn m_start = nullptr;
    quarn_free_result_fn m_freeResult = nullptr;
};
