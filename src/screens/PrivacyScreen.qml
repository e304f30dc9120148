import QtQuick
import Tavrine

// The privacy policy, pushed from Settings; the close cross asks the owner to take it away.
LegalPage {
    documentTitle: qsTr("Privacy Policy")
    sections: LegalDocuments.privacyPolicy
}
