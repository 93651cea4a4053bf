#pragma once

#include <QDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Writes and reads files of a temporary game folder, byte for byte.
inline void writeGameFile(const QString& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder.toStdString() + "/" + name;
    QDir().mkpath(QString::fromStdString(path).section('/', 0, -2));
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readGameFile(const QString& folder, const std::string& name)
{
    std::ifstream in(folder.toStdString() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the demo game, its records included, into a temporary game folder.
inline void copyDemoGame(const QString& folder)
{
    std::filesystem::copy(VNPLAYER_SOURCE_DIR "/demo", folder.toStdString(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}
