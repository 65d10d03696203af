#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One folder of the picture file dialog: its sub-folders, then the raster
// pictures in it (by name ending, as a file dialog filters; the decoder
// still decides by content), hidden entries left out, with sizes and dates
// written in Chinese.
class PictureFolderModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // A local folder; an empty or unreadable one shows the start folder.
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    // The folder's own name ("图片" for the Pictures folder, "主文件夹" for home).
    Q_PROPERTY(QString folderName READ folderName NOTIFY folderChanged)
    // The folder above, empty at the file system's root.
    Q_PROPERTY(QUrl parentFolder READ parentFolder NOTIFY folderChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY folderChanged)
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder CONSTANT)
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)
public:
    enum Role { NameRole = Qt::UserRole + 1, FileUrlRole, IsFolderRole, DetailRole };

    explicit PictureFolderModel(QObject *parent = nullptr);

    QUrl folder() const { return QUrl::fromLocalFile(m_folder); }
    void setFolder(const QUrl &folder);
    QString folderName() const;
    QUrl parentFolder() const;
    QUrl picturesFolder() const;
    QUrl homeFolder() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Reads the folder again (a file was added while the dialog was up).
    Q_INVOKABLE void refresh();

    // "512 字节", "3.6 千字节", "12.4 兆字节", "1.2 吉字节".
    static QString sizeText(qint64 bytes);
    // "今天 22:09", "昨天 08:15", "12月16日 22:09" (this year), "2025年3月1日".
    static QString dateText(const QDateTime &when, const QDateTime &now = QDateTime::currentDateTime());

Q_SIGNALS:
    void folderChanged();

private:
    struct Entry
    {
        QString name;
        QString path;
        bool folder = false;
        qint64 size = 0;
        QDateTime modified;
    };
    void read();

    QString m_folder;
    QList<Entry> m_entries;
};
