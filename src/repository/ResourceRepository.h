#pragma once

#include "bean/SourceResultBean.h"

#include <QCoro/QCoroTask>
#include <QString>

// Uploads of local files (pictures) as server resources. Stateless. The
// upload path belongs to the REST client's postFile.
class ResourceRepository
{
public:
    // Sends the file as the multipart field "file". With showGlobalLoader the
    // loader "正在处理，请稍候..." is shown for at most 120 s and hidden when
    // the answer has been read. A failed request gives a record without id; a
    // file that cannot be read raises (logged by the REST client), leaving
    // the loader to hide itself.
    QCoro::Task<SourceResultBean> uploadFileToService(QString filePath, bool showGlobalLoader = true);
};
