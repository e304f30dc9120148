import QtQuick
import Tavrine

// The terms of service, pushed from Settings; the close cross asks the owner to take it away.
LegalPage {
    documentTitle: qsTr("Terms of Service")
    sections: LegalDocuments.termsOfService
}
