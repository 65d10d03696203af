#include "repository/ResourceRepository.h"

#include "net/AppNet.h"
#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

QCoro::Task<SourceResultBean> ResourceRepository::uploadFileToService(QString filePath, bool showGlobalLoader)
{
    std::optional<LoaderSpec> loader;
    if (showGlobalLoader)
        loader = RepoLoader::processingUpload();
    Repo::showLoader(loader);
    // postFile raises for a file it cannot read; the raise reaches the
    // caller, the loader shown here does not stay up behind it.
    try {
        const NetResult answer = co_await AppNet::instance().postFile(std::move(filePath));
        if (!answer.ok()) {
            Repo::hideLoader(loader);
            co_return SourceResultBean{};
        }
        SourceResultBean result = Repo::object<SourceResultBean>(answer);
        Repo::hideLoader(loader);
        co_return result;
    } catch (...) {
        Repo::hideLoader(loader);
        throw;
    }
}
