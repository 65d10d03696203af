#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class RouteResult;

// Limits of a picked picture: it is scaled down (never up) to fit within
// maxWidth × maxHeight and re-encoded as JPEG at this quality.
struct ImagePickOptions
{
    int maxWidth = 1024;
    int maxHeight = 1024;
    int quality = 85;
};

// The photo-library picker. pickImage gives the path of a scaled JPEG copy in
// the app's temporary folder (never the listener's own file, so nothing of its
// metadata travels on), nothing when the listener cancelled, and raises
// AppError when the chosen file is not a readable picture.
//
// The desktop's file dialog lives in QML: the picker asks for it with
// fileDialogRequested, and the view answers with fileChosen or
// fileDialogCancelled. A test double overrides pickImage and never asks.
class ImagePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the picture chooser")
public:
    using Factory = std::function<ImagePicker *()>;

    explicit ImagePicker(QObject *parent = nullptr);
    ~ImagePicker() override;

    // A new picker of the installed kind (the library picker unless a test
    // installed another); the caller owns it.
    static ImagePicker *create();
    // Tests install a double; an empty factory restores the library picker.
    static void setFactory(Factory factory);

    virtual QCoro::Task<std::optional<QString>> pickImage(ImagePickOptions options);

    // The scaled JPEG copy of a local picture, upright by its orientation data.
    // Raises AppError when it does not decode or the copy cannot be written.
    static QString scaledCopy(const QString &sourcePath, ImagePickOptions options);
    // The size a picture of `size` takes within the limits.
    static QSize fittedSize(const QSize &size, int maxWidth, int maxHeight);

    // The file dialog's filters: the raster formats QImageReader reads here.
    static QStringList nameFilters();
    // Where the file dialog opens: the user's Pictures folder.
    static QUrl startFolder();

    Q_INVOKABLE virtual void fileChosen(const QUrl &file);
    Q_INVOKABLE virtual void fileDialogCancelled();

Q_SIGNALS:
    void fileDialogRequested(const QStringList &nameFilters, const QUrl &folder);

private:
    std::shared_ptr<RouteResult> m_pending;
};
