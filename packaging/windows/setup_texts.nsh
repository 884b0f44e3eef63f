; The setup's own texts beyond the pages' standard ones, in the menu's six languages.

LangString VmWaiting ${LANG_ENGLISH} "Waiting for VelorinMenu to end..."
LangString VmWaiting ${LANG_GERMAN} "Warten, bis VelorinMenu beendet ist..."
LangString VmWaiting ${LANG_FRENCH} "Attente de la fermeture de VelorinMenu..."
LangString VmWaiting ${LANG_SPANISH} "Esperando a que VelorinMenu se cierre..."
LangString VmWaiting ${LANG_ITALIAN} "In attesa della chiusura di VelorinMenu..."
LangString VmWaiting ${LANG_DUTCH} "Wachten tot VelorinMenu is afgesloten..."

LangString VmMenuRunning ${LANG_ENGLISH} "VelorinMenu is still running. Quit it, then choose Retry."
LangString VmMenuRunning ${LANG_GERMAN} "VelorinMenu läuft noch. Beenden Sie es und wählen Sie dann Wiederholen."
LangString VmMenuRunning ${LANG_FRENCH} "VelorinMenu est encore ouvert. Quittez-le, puis choisissez Recommencer."
LangString VmMenuRunning ${LANG_SPANISH} "VelorinMenu sigue abierto. Ciérrelo y elija Reintentar."
LangString VmMenuRunning ${LANG_ITALIAN} "VelorinMenu è ancora in esecuzione. Chiudetelo, poi scegliete Riprova."
LangString VmMenuRunning ${LANG_DUTCH} "VelorinMenu is nog actief. Sluit het af en kies dan Opnieuw."
