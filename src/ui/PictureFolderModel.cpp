/*
 * Lists one local folder for the picture dialog, sub-folders ahead of files, as a flat model whose
 * rows are a snapshot taken by read(). Changing the folder or refreshing rereads the disk inside a
 * model reset and then emits folderChanged, which the count, name and parent properties also
 * notify through. Sizes and dates are put into words only when a row's detail is asked for.
 */
#include "ui/PictureFolderModel.h"

#include "ui/ImagePicker.h"
#include "ui/PictureDecoder.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;

PictureFolderModel::PictureFolderModel(QObject *parent) : QAbstractListModel(parent)
{
    m_folder = picturesFolder().toLocalFile();
    read();
}

void PictureFolderModel::setFolder(const QUrl &folder)
{
    // cleanPath gives a folder one spelling, "/a/b/../c/" becoming "/a/c", so that the comparison
    // with m_folder holds.
    QString path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isReadable())
        path = picturesFolder().toLocalFile();
    // Compared after the fallback, so a bad folder given while the start folder is shown changes
    // nothing.
    if (path == m_folder)
        return;
    beginResetModel();
    m_folder = path;
    read();
    endResetModel();
    Q_EMIT folderChanged();
}

void PictureFolderModel::refresh()
{
    beginResetModel();
    read();
    endResetModel();
    // Emitted though the path is the same, because count has no signal of its own.
    Q_EMIT folderChanged();
}

QUrl PictureFolderModel::picturesFolder() const
{
    return ImagePicker::startFolder();
}

QUrl PictureFolderModel::homeFolder() const
{
    return QUrl::fromLocalFile(QDir::homePath());
}

QString PictureFolderModel::folderName() const
{
    // Tested before home, so this name wins if both are the same folder.
    if (m_folder == picturesFolder().toLocalFile())
        return u"图片"_s;
    if (m_folder == QDir::homePath())
        return u"主文件夹"_s;
    // A root has no last path part, so fileName() would be empty.
    if (QDir(m_folder).isRoot())
        return u"计算机"_s;
    return QFileInfo(m_folder).fileName();
}

QUrl PictureFolderModel::parentFolder() const
{
    QDir dir(m_folder);
    if (dir.isRoot() || !dir.cdUp())
        return {};
    return QUrl::fromLocalFile(dir.absolutePath());
}

void PictureFolderModel::read()
{
    m_entries.clear();
    QStringList patterns;
    for (const QByteArray &format : PictureDecoder::formats(PictureDecoder::Formats::Local))
        patterns << u"*."_s + QString::fromLatin1(format);
    QDir dir(m_folder);
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable);
    // Set only after the folders are listed, since name filters apply to QDir::Dirs too and would
    // hide folders without a picture's ending. Matching ignores case, so "A.PNG" is listed.
    dir.setNameFilters(patterns);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable);
    QList<Entry> folderEntries;
    QList<Entry> fileEntries;
    for (const QFileInfo &info : folders)
        folderEntries.append({info.fileName(), info.absoluteFilePath(), true, 0, info.lastModified()});
    for (const QFileInfo &info : files)
        fileEntries.append({info.fileName(), info.absoluteFilePath(), false, info.size(), info.lastModified()});
    // Names in the order a Chinese reader expects (pinyin), numbers by value.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto byName = [&collator](const Entry &a, const Entry &b) { return collator.compare(a.name, b.name) < 0; };
    std::sort(folderEntries.begin(), folderEntries.end(), byName);
    std::sort(fileEntries.begin(), fileEntries.end(), byName);
    m_entries = folderEntries + fileEntries;
}

int PictureFolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PictureFolderModel::data(const QModelIndex &index, int role) const
{
    // Rejects a row outside the current list, which at() below must not be given.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return entry.name;
    case FileUrlRole:
        return QUrl::fromLocalFile(entry.path);
    case IsFolderRole:
        return entry.folder;
    case DetailRole:
        return entry.folder ? u"文件夹"_s : sizeText(entry.size) + u" · "_s + dateText(entry.modified);
    default:
        return {};
    }
}

QHash<int, QByteArray> PictureFolderModel::roleNames() const
{
    return {{NameRole, "name"}, {FileUrlRole, "fileUrl"}, {IsFolderRole, "isFolder"}, {DetailRole, "detail"}};
}

QString PictureFolderModel::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(qMax<qint64>(0, bytes)) + u" 字节"_s;
    static const QString units[] = {u"千字节"_s, u"兆字节"_s, u"吉字节"_s};
    double value = double(bytes) / 1024;
    int unit = 0;
    // Stops at the last unit, so 2 TiB is written as "2048 吉字节"; 1536 bytes skip the loop and give
    // "1.5 千字节".
    while (value >= 1024 && unit < 2) {
        value /= 1024;
        ++unit;
    }
    // One decimal under 100, none above: "3.6 千字节", "512 千字节".
    const QString number = value < 100 ? QString::number(value, 'f', 1) : QString::number(qRound(value));
    return number + u' ' + units[unit];
}

QString PictureFolderModel::dateText(const QDateTime &when, const QDateTime &now)
{
    if (!when.isValid())
        return {};
    const QDate day = when.date();
    const QString time = when.toString(u"HH:mm"_s);
    if (day == now.date())
        return u"今天 "_s + time;
    // Tested before the year, so on 1 January 2025 a file of 31 December 2024, 08:15, reads "昨天
    // 08:15" and not as a date with its year.
    if (day == now.date().addDays(-1))
        return u"昨天 "_s + time;
    if (day.year() == now.date().year())
        return u"%1月%2日 "_s.arg(day.month()).arg(day.day()) + time;
    return u"%1年%2月%3日"_s.arg(day.year()).arg(day.month()).arg(day.day());
}
