/*
 * Loads the tunnel library on first use and hands out its three entry points. Each getter goes
 * through openLibquarn, which returns at once when the pointers are already held, so callers need
 * no separate open step. The path comes from setLibraryPath or else from the environment.
 */
#include "tunnel/QuarnDynamicLibrary.h"

#include "tunnel/QuarnException.h"

using namespace Qt::StringLiterals;

QuarnDynamicLibrary &QuarnDynamicLibrary::instance()
{
    static QuarnDynamicLibrary library;
    return library;
}

void QuarnDynamicLibrary::setLibraryPath(const QString &path)
{
    m_path = path;
    m_pathSet = true;
}

QString QuarnDynamicLibrary::libraryPath() const
{
    // An explicitly set path wins even when it is empty, which makes the open raise unsupported()
    // whatever the environment says.
    if (m_pathSet)
        return m_path;
    return qEnvironmentVariable(kLibraryEnv);
}

void QuarnDynamicLibrary::openLibquarn()
{
    if (m_startLogging && m_start && m_freeResult)
        return;
    const QString path = libraryPath();
    // This desktop build has no tunnel library of its own: only a configured
    // one (the project's stand-in) may be loaded.
    if (path.isEmpty())
        throw QuarnException::unsupported();
    m_library.setFileName(path);
    if (!m_library.load())
        throw QuarnException(u"cannot open the tunnel library: "_s + m_library.errorString());
    auto *startLogging = reinterpret_cast<quarn_start_logging_fn>(m_library.resolve(QUARN_START_LOGGING_SYMBOL));
    auto *start = reinterpret_cast<quarn_start_fn>(m_library.resolve(QUARN_START_SYMBOL));
    auto *freeResult = reinterpret_cast<quarn_free_result_fn>(m_library.resolve(QUARN_FREE_RESULT_SYMBOL));
    // Checked on locals before the members are assigned, so a library with a missing function
    // leaves all three members null and the next call tries again.
    if (!startLogging || !start || !freeResult)
        throw QuarnException(u"the tunnel library lacks an entry point"_s);
    m_startLogging = startLogging;
    m_start = start;
    m_freeResult = freeResult;
}

quarn_start_logging_fn QuarnDynamicLibrary::startLoggingFn()
{
    openLibquarn();
    return m_startLogging;
}

quarn_start_fn QuarnDynamicLibrary::startFn()
{
    openLibquarn();
    return m_start;
}

quarn_free_result_fn QuarnDynamicLibrary::freeResultFn()
{
    openLibquarn();
    return m_freeResult;
}
