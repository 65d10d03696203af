#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Temporary native memory for one call into the tunnel library; everything
// allocated in it is freed together when the arena dies.
class NativeArena
{
public:
    NativeArena() = default;
    NativeArena(const NativeArena &) = delete;
    NativeArena &operator=(const NativeArena &) = delete;

    // Zero-filled storage for one T.
    template<typename T>
    T *alloc()
    {
        auto block = std::make_unique<unsigned char[]>(sizeof(T)); // value-initialised: zeros
        T *p = reinterpret_cast<T *>(block.get());
        m_blocks.push_back(std::move(block));
        return p;
    }

    // The text as NUL-terminated UTF-8 inside the arena, null for none.
    const char *copyStringToArena(const std::optional<QString> &text);

private:
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
};
