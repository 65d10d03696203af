import QtQuick
import QtWebEngine
import Heyin

// The article's web view: scripts on, white background, and only web
// addresses may be navigated to (mail, telephone and custom schemes are
// refused, whether from a link or from a script).
WebEngineView {
    id: root
    property ArticleViewerViewModel viewModel
    objectName: "articleWebView"
    backgroundColor: "white"
    settings.javascriptEnabled: true
    url: viewModel ? viewModel.articleUrl : ""

    onNavigationRequested: request => {
        if (viewModel && viewModel.filterNavigation(request.url))
            request.accept()
        else
            request.reject()
    }
    onLoadingChanged: info => {
        if (!viewModel)
            return
        switch (info.status) {
        case WebEngineView.LoadStartedStatus:
            viewModel.pageStarted()
            break
        case WebEngineView.LoadSucceededStatus:
            viewModel.pageFinished()
            break
        case WebEngineView.LoadFailedStatus:
            viewModel.loadFailed(info.errorString)
            break
        default:
            viewModel.pageFinished()
            break
        }
    }
    onLoadProgressChanged: if (viewModel) viewModel.progressChanged(loadProgress)
}
