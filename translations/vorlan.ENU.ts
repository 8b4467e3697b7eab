<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>CardAdministration</name>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="30"/>
        <source>Filter: %s</source>
        <translation>Filter: %s</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="27"/>
        <source>Kartenverwaltung</source>
        <translation>Card administration</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="29"/>
        <source>Neue Kartengruppe</source>
        <translation>New card group</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="28"/>
        <source>Neue Wertkarte</source>
        <translation>New value card</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="31"/>
        <source>Soll der gewählte Eintrag '%s' wirklich gelöscht werden?</source>
        <translation>Do you really want to delete the selected entry '%s'?</translation>
    </message>
</context>
<context>
    <name>CardFiles</name>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="17"/>
        <source>Binärdatien (*.bin)</source>
        <translation>Binary files (*.bin)</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="19"/>
        <source>Byte-CSV-Dateien (*.csv)</source>
        <translation>Byte CSV files (*.csv)</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="22"/>
        <source>Dezimalwert (%db)</source>
        <translation>Decimal value (%db)</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="23"/>
        <source>Hexadezimalwert (%db)</source>
        <translation>Hexadecimal value (%db)</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="15"/>
        <source>Kartendateien (*.qxcdf)</source>
        <translation>Card files (*.qxcdf)</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="20"/>
        <source>Kartenplatz</source>
        <translation>Card location</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="21"/>
        <source>Kartenplatz Nordiv</source>
        <translation>Card location Nordiv</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="13"/>
        <source>Ungültiger Kartenstream (%s), Operation wird abgebrochen.</source>
        <translation>Invalid card stream (%s), the operation is cancelled.</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="16"/>
        <source>Verschlüsselte Kartendateien (*.qxscdf)</source>
        <translation>Encrypted card files (*.qxscdf)</translation>
    </message>
    <message>
        <location filename="../cards/model/CardFiles.cpp" line="18"/>
        <source>Word-CSV-Dateien (*.csv)</source>
        <translation>Word CSV files (*.csv)</translation>
    </message>
</context>
<context>
    <name>CardLogon</name>
    <message>
        <location filename="../app/dialogs/CardLogon.cpp" line="21"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../app/dialogs/CardLogon.cpp" line="17"/>
        <source>Benutzeranmeldung</source>
        <translation>User login</translation>
    </message>
    <message>
        <location filename="../app/dialogs/CardLogon.cpp" line="19"/>
        <source>Stecken Sie Ihre Key Card oder Verwaltungskarte in den Kartenleser...</source>
        <translation>Insert your key card or administration card into the card reader...</translation>
    </message>
    <message>
        <location filename="../app/dialogs/CardLogon.cpp" line="18"/>
        <source>Stecken Sie die Verwaltungskarte in den Kartenleser...</source>
        <translation>Insert the administration card into the card reader...</translation>
    </message>
</context>
<context>
    <name>CardProperties</name>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="30"/>
        <source>Die Kartengruppen konnten nicht gelesen werden.</source>
        <translation>The card groups could not be read.</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="29"/>
        <source>Karte erfassen</source>
        <translation>Card details</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="32"/>
        <source>Karteneigenschaften</source>
        <translation>Card properties</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="28"/>
        <source>Kartengruppe erfassen</source>
        <translation>Card group details</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="31"/>
        <source>Kartengruppeneigenschaften</source>
        <translation>Card group properties</translation>
    </message>
</context>
<context>
    <name>CardReader</name>
    <message>
        <location filename="../readers/facade/CardReader.cpp" line="15"/>
        <source>Kartenleser werden gesucht, bitte warten...</source>
        <translation>Searching for card readers, please wait...</translation>
    </message>
    <message>
        <location filename="../readers/facade/CardReader.cpp" line="18"/>
        <source>Unbekannte Firmware</source>
        <translation>Unknown firmware</translation>
    </message>
    <message>
        <location filename="../readers/facade/CardReader.cpp" line="17"/>
        <source>Unbekannte Hardware</source>
        <translation>Unknown hardware</translation>
    </message>
    <message>
        <location filename="../readers/facade/CardReader.cpp" line="16"/>
        <source>Unbekannter Hersteller</source>
        <translation>Unknown manufacturer</translation>
    </message>
</context>
<context>
    <name>CardReaderWidgets</name>
    <message>
        <location filename="../readers/facade/ui/CardReaderWidgets.cpp" line="14"/>
        <source>Klasse %s wird nicht unterstützt!</source>
        <translation>Class %s is not supported!</translation>
    </message>
</context>
<context>
    <name>CardStreamIO</name>
    <message>
        <location filename="../cards/model/CardStreamIO.cpp" line="10"/>
        <source>Stream-Lesefehler</source>
        <translation>Stream read error</translation>
    </message>
    <message>
        <location filename="../cards/model/CardStreamIO.cpp" line="11"/>
        <source>Stream-Schreibfehler</source>
        <translation>Stream write error</translation>
    </message>
</context>
<context>
    <name>CardTree</name>
    <message>
        <location filename="../app/cardui/CardTree.cpp" line="22"/>
        <source>Die Kartenverwaltung konnte nicht gelesen werden.</source>
        <translation>The card administration could not be read.</translation>
    </message>
</context>
<context>
    <name>CodeTables</name>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="59"/>
        <source>Benutzer abgemeldet</source>
        <translation>User logged out</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="58"/>
        <source>Benutzer angemeldet</source>
        <translation>User logged in</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="60"/>
        <source>Blatt gewechselt</source>
        <translation>Page changed</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="50"/>
        <source>Falscher Betreiber auf Karte</source>
        <translation>Wrong operator on card</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="45"/>
        <source>Geladen</source>
        <translation>Loaded</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="49"/>
        <source>Karte entfernt</source>
        <translation>Card removed</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="51"/>
        <source>Karte gelesen</source>
        <translation>Card read</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="53"/>
        <source>Karte gelöscht</source>
        <translation>Card cleared</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="52"/>
        <source>Karte geschrieben</source>
        <translation>Card written</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="48"/>
        <source>Karte gesteckt</source>
        <translation>Card inserted</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="40"/>
        <source>Ladung</source>
        <translation>Load</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="44"/>
        <source>Leer</source>
        <translation>Empty</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="42"/>
        <source>Löschung</source>
        <translation>Clearing</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="43"/>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="55"/>
        <source>Programm beendet</source>
        <translation>Program ended</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="54"/>
        <source>Programm gestartet</source>
        <translation>Program started</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="56"/>
        <source>Programm minimiert</source>
        <translation>Program minimised</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="57"/>
        <source>Programm wiederhergestellt</source>
        <translation>Program restored</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="41"/>
        <source>Stornierung</source>
        <translation>Cancellation</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="47"/>
        <source>Unbekannter Eintrag</source>
        <translation>Unknown entry</translation>
    </message>
    <message>
        <location filename="../app/database/CodeTables.cpp" line="46"/>
        <source>Ungeklärt</source>
        <translation>Undecided</translation>
    </message>
</context>
<context>
    <name>CommonCards</name>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="16"/>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="17"/>
        <source>Allgemein MF</source>
        <translation>General MF</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="11"/>
        <source>ID-Nummer</source>
        <translation>ID number</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="12"/>
        <source>Kontaktierte Karte</source>
        <translation>Contact card</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="13"/>
        <source>MF ID-Card</source>
        <translation>MF ID card</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="10"/>
        <source>Master-Text</source>
        <translation>Master text</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="15"/>
        <source>Mifare Classic 1K ID-Karte</source>
        <translation>Mifare Classic 1K ID card</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="14"/>
        <source>Mifare Karte</source>
        <translation>Mifare card</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="8"/>
        <source>Zielkartentyp</source>
        <translation>Target card type</translation>
    </message>
    <message>
        <location filename="../cards/model/CommonCards.cpp" line="9"/>
        <source>Zieluser</source>
        <translation>Target user</translation>
    </message>
</context>
<context>
    <name>DBSettings</name>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="41"/>
        <source>Benutzer:</source>
        <translation>User:</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="25"/>
        <source>Datenbank</source>
        <translation>Database</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="32"/>
        <source>Datenbank auswählen</source>
        <translation>Select database</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="24"/>
        <source>Datenbank-Einstellungen</source>
        <translation>Database settings</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="40"/>
        <source>Datenbank:</source>
        <translation>Database:</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="26"/>
        <source>Einstellung der Datenbankdatei. Wählen Sie eine Datenbank aus oder geben 
Sie einen neuen Dateinamen ein, um eine Datenbank zu erstellen.

Tip: im Dialogfenster kann eine bestehende Datenbank verschoben oder 
kopiert werden. Benutzen Sie dazu die rechte Maustaste.</source>
        <translation>Setting of the database file. Select a database or enter 
a new file name to create a database.

Tip: in the dialog window an existing database can be moved or 
copied. Use the right mouse button for this.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="35"/>
        <source>Ist eine Datenbank auf dem Server angegeben, wird sie statt der Datenbankdatei verwendet.</source>
        <translation>If a database on the server is given, it is used instead of the database file.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="42"/>
        <source>Kennwort:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="39"/>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="34"/>
        <source>PostgreSQL-Server</source>
        <translation>PostgreSQL server</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="33"/>
        <source>SQLite-Datenbank (*.db)</source>
        <translation>SQLite database (*.db)</translation>
    </message>
    <message>
        <location filename="../app/dialogs/DBSettings.cpp" line="38"/>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
</context>
<context>
    <name>DMReports</name>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="41"/>
        <source>'Seite ' + [FORMATFLOAT('0', [PAGE#])] + ' von ' + [FORMATFLOAT('0', [TOTALPAGES])]</source>
        <translation>'Page ' + [FORMATFLOAT('0', [PAGE#])] + ' of ' + [FORMATFLOAT('0', [TOTALPAGES])]</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="38"/>
        <source>'inkl.' + [FORMATFLOAT('0.00', [DMDB.TOperatorData."VAT"])] + '% MWSt'</source>
        <translation>'incl. ' + [FORMATFLOAT('0.00', [DMDB.TOperatorData."VAT"])] + '% VAT'</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="60"/>
        <source>Bericht wird erstellt...</source>
        <translation>Creating report...</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="61"/>
        <source>Der Ordner %s kann nicht angelegt werden.</source>
        <translation>The folder %s cannot be created.</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="58"/>
        <source>Die Berichtsdatei %0:s konnte nicht geschrieben werden: %1:s</source>
        <translation>The report file %0:s could not be written: %1:s</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="54"/>
        <source>Die Berichtsdatei %s konnte nicht gefunden werden! Überprüfen Sie die Pfadeinstellung untern Optionen / Berichte.</source>
        <translation>The report file %s could not be found! Check the path under Options / Reports.</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="50"/>
        <source>Die Berichtsdatei %s konnte nicht geladen werden! Stellen Sie den Bericht unter Optionen / Berichte wieder her.</source>
        <translation>The report file %s could not be loaded! Restore the report under Options / Reports.</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="33"/>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="45"/>
        <source>Erstellt am</source>
        <translation>Created on</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="31"/>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="40"/>
        <source>Kopie</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="46"/>
        <source>Ladung</source>
        <translation>Load</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="37"/>
        <source>Ladung vom</source>
        <translation>Load of</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="43"/>
        <source>Ladungen Wertkarten</source>
        <translation>Value card loads</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="47"/>
        <source>Löschung</source>
        <translation>Clearing</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="32"/>
        <source>Mobile</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="30"/>
        <source>Phone</source>
        <translation>Phone</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="34"/>
        <source>Quittung</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="36"/>
        <source>Referenz</source>
        <translation>Reference</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="44"/>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="35"/>
        <source>für</source>
        <translation>for</translation>
    </message>
    <message>
        <location filename="../app/reports/DMReports.cpp" line="48"/>
        <source>ungeklärt</source>
        <translation>(undecided)</translation>
    </message>
</context>
<context>
    <name>DataBaseRows</name>
    <message>
        <location filename="../app/database/DataBaseRows.cpp" line="15"/>
        <source>Automaten der Serie 1 für Wertkarten mit Beträgen von 1.00 bis 650.00 (Anzeige bei einigen Automaten nur bis 199.00!)</source>
        <translation>Machines of series 1 for value cards with amounts from 1.00 to 650.00 (some machines display only up to 199.00!)</translation>
    </message>
    <message>
        <location filename="../app/database/DataBaseRows.cpp" line="18"/>
        <source>Automaten der Serie 2 für Wertkarten mit Beträgen von 1 bis 65000</source>
        <translation>Machines of series 2 for value cards with amounts from 1 to 65000</translation>
    </message>
    <message>
        <location filename="../app/database/DataBaseRows.cpp" line="13"/>
        <source>Automatentypen Serie 1</source>
        <translation>Machine types series 1</translation>
    </message>
    <message>
        <location filename="../app/database/DataBaseRows.cpp" line="14"/>
        <source>Automatentypen Serie 2</source>
        <translation>Machine types series 2</translation>
    </message>
</context>
<context>
    <name>DataBaseVersion</name>
    <message>
        <location filename="../app/database/DataBaseVersion.cpp" line="23"/>
        <source>Die Datenbank %0:s enthält Tabellen, aber keine Versionsangaben dieses Programms; sie gehört vermutlich zu einem anderen Programm (%1:s).

Sollen die Tabellen dieses Programms trotzdem darin angelegt werden? Legen Sie davor eine Datensicherung an.</source>
        <translation>The database %0:s holds tables but no version information of this program; it probably belongs to another program (%1:s).

Create the tables of this program in it anyway? Make a backup first.</translation>
    </message>
    <message>
        <location filename="../app/database/DataBaseVersion.cpp" line="28"/>
        <source>Die Datenbank ist mit einer neueren Programmversion erstellt worden! Führen Sie ein Update auf die neuste Version durch.</source>
        <translation>The database was made by a newer version of the program! Update the program to the newest version.</translation>
    </message>
    <message>
        <location filename="../app/database/DataBaseVersion.cpp" line="32"/>
        <source>Sollen alle Berichte und Auswertungen wiederhergestellt werden? Dadurch gehen allfällige Änderungen verloren!</source>
        <translation>Restore all reports? Any changes made to them will be lost!</translation>
    </message>
</context>
<context>
    <name>DataModule</name>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="108"/>
        <source>%0:s von %1:f %2:s vom %3:s nicht ausgeführt (Karte %4:u)</source>
        <translation>%0:s of %1:f %2:s from %3:s not made (card %4:u)</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="40"/>
        <source>Der Ladebetrag von %0:f ist zu gross für den Restbetrag von %1:f. Der Kartenwert muss zwischen %2:f und %3:f liegen.</source>
        <translation>The load amount of %0:f is too large for the remaining amount of %1:f. The card value must lie between %2:f and %3:f.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="99"/>
        <source>Der Ladebetrag von %0:s %1:s kann nicht auf diese Karte geschrieben werden. Die Karte wurde nicht beschrieben.</source>
        <translation>The load of %0:s %1:s cannot be written to this card. The card was not written.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="96"/>
        <source>Der Ladebetrag von %0:s %1:s kann nicht geladen werden: Diese Karte speichert Beträge in Schritten von %2:s %1:s. Die Karte wurde nicht beschrieben.</source>
        <translation>The load of %0:s %1:s cannot be made: this card keeps amounts in steps of %2:s %1:s. The card was not written.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="110"/>
        <source>Die %0:s von %1:f %2:s vom %3:s wurde inzwischen an einem anderen Arbeitsplatz geklärt. Sie wird hier nicht verbucht, und es wird keine Quittung gedruckt.</source>
        <translation>The %0:s of %1:f %2:s from %3:s was settled at another workstation meanwhile. It is not booked here, and no receipt is printed.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="71"/>
        <source>Die %s kann nicht in der Datenbank aufgezeichnet werden. Die Karte wurde nicht beschrieben.</source>
        <translation>The %s cannot be recorded in the database. The card was not written.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="130"/>
        <source>Die %s wurde nicht ausgeführt; die Karte wurde nicht beschrieben.</source>
        <translation>The %s was not made; the card was not written.</translation>
    </message>
    <message>
        <location filename="../app/database/DataModule.cpp" line="31"/>
        <source>Die Applikation wird jetzt beendet. Nicht gespeicherte Änderungen gehen verloren.</source>
        <translation>The program will now end. Changes not saved are lost.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="91"/>
        <source>Die Betreibernummer %d ist für Energie-Wertkarten nicht gültig. Stellen Sie in den Optionen eine Betreibernummer zwischen 1000 und 9999 ein.</source>
        <translation>The operator number %d is not valid for energy value cards. Set an operator number between 1000 and 9999 in the options.</translation>
    </message>
    <message>
        <location filename="../app/controller/ValueCards.cpp" line="25"/>
        <source>Die Betreibernummer %d kann nicht auf eine Energie-Wertkarte geschrieben werden. Stellen Sie in den Optionen eine Betreibernummer zwischen 1000 und 9999 ein. Die Karte wurde nicht beschrieben.</source>
        <translation>The operator number %d cannot be written to an energy value card. Set an operator number between 1000 and 9999 in the options. The card was not written.</translation>
    </message>
    <message>
        <location filename="../app/database/DataModule.cpp" line="26"/>
        <source>Die Datenbank "%s" konnte nicht angelegt werden.</source>
        <translation>The database "%s" could not be created.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="47"/>
        <source>Die Karte im Kartenleser (%0:u) ist nicht die in der Kartenverwaltung gewählte Karte (%1:u). Wählen Sie die Karte im Kartenleser in der Kartenverwaltung aus.</source>
        <translation>The card in the reader (%0:u) is not the card selected in the card administration (%1:u). Select the card in the reader in the card administration.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="85"/>
        <source>Die Karte ist in einem uneinheitlichen Zustand: Ihre Kartenwerte stimmen nicht überein (%0:s %1:s). Sie kann nicht geladen werden. Löschen Sie die Karte, um sie wieder in einen einheitlichen Zustand zu bringen, oder lassen Sie sie prüfen.</source>
        <translation>The card is in an inconsistent state: its card values do not agree (%0:s %1:s). It cannot be loaded. Clear the card to make it consistent again, or have it checked.</translation>
    </message>
    <message>
        <location filename="../app/controller/ValueCards.cpp" line="30"/>
        <source>Die Karte kann nicht in eine grosse Wertkarte umgewandelt werden: Der Kartenwert von %0:f %1:s hat Nachkommastellen, eine grosse Wertkarte speichert nur ganze Beträge. Die Karte wurde nicht beschrieben.</source>
        <translation>The card cannot be turned into a large value card: the card value of %0:f %1:s has decimals, and a large value card stores whole amounts only. The card was not written.</translation>
    </message>
    <message>
        <location filename="../app/controller/ValueCards.cpp" line="35"/>
        <source>Die Karte kann nicht in eine normale Wertkarte umgewandelt werden: Der Kartenwert von %0:f %1:s ist grösser als der Höchstwert einer normalen Wertkarte von %2:f %1:s. Die Karte wurde nicht beschrieben.</source>
        <translation>The card cannot be turned into a normal value card: the card value of %0:f %1:s is greater than the maximum of a normal value card of %2:f %1:s. The card was not written.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="81"/>
        <source>Die Karte konnte nicht gelesen werden. Es wurde nichts auf die Karte geschrieben; die %s wurde nicht ausgeführt.</source>
        <translation>The card could not be read. Nothing was written to the card; the %s was not carried out.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="66"/>
        <source>Die Karte wurde beschrieben, die %s konnte aber nicht in der Datenbank verbucht werden. Sie bleibt als ungeklärt aufgezeichnet und wird beim nächsten Lesen der Karte verbucht. Es wird keine Quittung gedruckt.</source>
        <translation>The card was written, but the %s could not be booked in the database. It stays recorded as undecided and is booked when the card is read next. No receipt is printed.</translation>
    </message>
    <message>
        <location filename="../app/database/DataModule.cpp" line="27"/>
        <source>Die Verbindung zur Datenbank wurde unterbrochen oder kann nicht hergestellt werden. Soll die Verbindung wiederhergestellt werden?</source>
        <translation>The connection to the database was lost or cannot be made. Try to connect again?</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="77"/>
        <source>Die offenen Ladungen und Löschungen dieser Karte können nicht aus der Datenbank gelesen werden. Die Karte wird nicht beschrieben, bis die Datenbank wieder erreichbar ist.</source>
        <translation>The open loads and clearings of this card cannot be read from the database. The card is not written until the database can be reached again.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="102"/>
        <source>Die unterbrochene %0:s von %1:f %2:s vom %3:s ist auf der Karte. Sie wurde jetzt verbucht.</source>
        <translation>The interrupted %0:s of %1:f %2:s from %3:s is on the card. It has now been booked.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="105"/>
        <source>Die unterbrochene %0:s von %1:f %2:s vom %3:s wurde nicht ausgeführt: Die Karte hat ihren bisherigen Kartenwert von %4:f %2:s behalten.</source>
        <translation>The interrupted %0:s of %1:f %2:s from %3:s was not made: the card kept its former value of %4:f %2:s.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="136"/>
        <source>Diese Ladungen und Löschungen sind noch ungeklärt, weil das Schreiben ihrer Karte unterbrochen wurde. Stecken Sie die Karten nach dem nächsten Start wieder ein; beim Lesen wird geklärt, ob sie ausgeführt wurden.

%s</source>
        <translation>These loads and clearings are still undecided because the writing of their card was interrupted. Put the cards in again after the next start; reading them tells whether they were made.

%s</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="132"/>
        <source>Diese Ladungen und Löschungen sind noch ungeklärt, weil das Schreiben ihrer Karte unterbrochen wurde. Stecken Sie die Karten wieder ein; beim Lesen wird geklärt, ob sie ausgeführt wurden.

%s</source>
        <translation>These loads and clearings are still undecided because the writing of their card was interrupted. Put the cards in again; reading them tells whether they were made.

%s</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="74"/>
        <source>Eine frühere %s dieser Karte ist noch ungeklärt und konnte nicht in der Datenbank geklärt werden. Die Karte wird nicht beschrieben; sie wird beim nächsten Lesen erneut geprüft.</source>
        <translation>An earlier %s of this card is still undecided and could not be settled in the database. The card is not written; it is checked again when it is read next.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="44"/>
        <source>Es wurde keine Karte für die Ladung zugewiesen. Wählen Sie eine Karte aus der Kartenverwaltung.</source>
        <translation>No card was assigned to the load. Choose a card in the card administration.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="35"/>
        <source>Falsche oder unbekannte Karte gefunden [%s].</source>
        <translation>Wrong or unknown card found [%s].</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="52"/>
        <source>Fehler beim Schreiben der Karte. Die Karte hat ihren bisherigen Kartenwert von %0:f %1:s behalten; die %2:s wurde nicht ausgeführt.</source>
        <translation>Error writing the card. The card kept its previous value of %0:f %1:s; the %2:s was not carried out.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="55"/>
        <source>Fehler beim Schreiben der Karte. Die Karte ist in einem uneinheitlichen Zustand: Sie enthält weder den bisherigen Kartenwert von %0:f %1:s noch den neuen von %2:f %1:s. Die %3:s wurde nicht verbucht; lassen Sie die Karte prüfen.</source>
        <translation>Error writing the card. The card is in an inconsistent state: it holds neither the previous value of %0:f %1:s nor the new one of %2:f %1:s. The %3:s was not booked; have the card checked.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="62"/>
        <source>Fehler beim Schreiben der Karte. Die Karte wurde während des Schreibens entfernt. Stecken Sie dieselbe Karte wieder ein, damit geprüft werden kann, ob die %s ausgeführt wurde.</source>
        <translation>Error writing the card. The card was removed while it was written. Insert the same card again so that it can be checked whether the %s was carried out.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="38"/>
        <source>Funktion %s ist nicht implementiert!</source>
        <translation>Function %s is not implemented!</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="121"/>
        <source>Für diese Karte ist eine %0:s von %1:f %2:s vom %3:s (Benutzer %4:s) noch ungeklärt. Die Karte wurde seither verändert, so dass sich nicht mehr feststellen lässt, ob die %0:s ausgeführt wurde. Sie bleibt ungeklärt, bis sie im Ladungsprotokoll gelöscht wird; die Karte kann gelesen und geladen werden.</source>
        <translation>A %0:s of %1:f %2:s from %3:s (user %4:s) is still undecided for this card. The card was changed since, so it can no longer be told whether the %0:s was made. It stays undecided until it is deleted in the list of loads; the card can be read and loaded.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="114"/>
        <source>Für eine Karte mit der Nummer %0:u ist eine %1:s von %2:f %3:s vom %4:s (Benutzer %5:s) noch ungeklärt. Die Karte im Kartenleser enthält weder, was jene Karte vor dem Schreiben enthielt, noch was auf sie geschrieben wurde: Es ist eine andere Karte mit dieser Nummer, oder sie wurde seither verändert. Die %1:s bleibt ungeklärt, bis jene Karte eingesteckt wird; diese Karte kann gelesen und geladen werden.</source>
        <translation>A %1:s of %2:f %3:s from %4:s (user %5:s) for a card with the number %0:u is still undecided. The card in the reader holds neither what that card held before the writing nor what was written to it: it is another card with this number, or it was changed since. The %1:s stays undecided until that card is put in; this card can be read and loaded.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="141"/>
        <source>Karte %0:u: %1:s von %2:f %3:s vom %4:s (Benutzer %5:s)</source>
        <translation>Card %0:u: %1:s of %2:f %3:s from %4:s (user %5:s)</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="50"/>
        <source>Karte gelöscht</source>
        <translation>Card cleared</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="36"/>
        <source>Karte ist blockiert und kann nicht länger verwendet werden [PIN Verify].</source>
        <translation>The card is blocked and can no longer be used [PIN Verify].</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="33"/>
        <source>Karte wird beschrieben...</source>
        <translation>Writing card...</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="32"/>
        <source>Karte wird gelesen...</source>
        <translation>Reading card...</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="51"/>
        <source>Karte wurde erstellt.</source>
        <translation>The card was created.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="34"/>
        <source>Keine Karte gefunden. Bitte Karte einstecken.</source>
        <translation>No card found. Please insert a card.</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="129"/>
        <source>Soll die Karte jetzt gelöscht werden?</source>
        <translation>Clear the card now?</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="127"/>
        <source>Soll die neue Ladung von %0:f %1:s jetzt auf die Karte geschrieben werden?</source>
        <translation>Write the new load of %0:f %1:s to the card now?</translation>
    </message>
    <message>
        <location filename="../app/database/DataModule.cpp" line="23"/>
        <source>Um die Datenbank zu ändern, muss die Applikation neugestartet werden. Wollen Sie fortfahren?</source>
        <translation>To change the database, the program must restart. Do you want to continue?</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="60"/>
        <source>Uneinheitliche Karte nach Schreibfehler (bisher %0:f, neu %1:f)</source>
        <translation>Inconsistent card after a write error (previously %0:f, new %1:f)</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="90"/>
        <source>Uneinheitliche Karte: Kartenwerte %s</source>
        <translation>Inconsistent card: card values %s</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="109"/>
        <source>Ungeklärte %0:s von %1:f %2:s vom %3:s gelöscht (Karte %4:u)</source>
        <translation>Undecided %0:s of %1:f %2:s from %3:s deleted (card %4:u)</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="39"/>
        <source>Wertkarte mit %0:f %1:s</source>
        <translation>Value card with %0:f %1:s</translation>
    </message>
    <message>
        <location filename="../app/controller/DataModule.cpp" line="142"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>EnergyCards</name>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="36"/>
        <source>Abbuchwert</source>
        <translation>Debit value</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="48"/>
        <source>Adresse 1</source>
        <translation>Address 1</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="49"/>
        <source>Adresse 2</source>
        <translation>Address 2</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="50"/>
        <source>Adresse 3</source>
        <translation>Address 3</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="69"/>
        <source>Akzeptierte Karten 0 = G2/S2 / 1 = S2</source>
        <translation>Accepted cards 0 = G2/S2 / 1 = S2</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="92"/>
        <source>Anzahl Blöcke</source>
        <translation>Number of blocks</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="64"/>
        <source>Automaten-Nummer löschen 1 = Ja / 0 = Nein</source>
        <translation>Clear machine number 1 = yes / 0 = no</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="27"/>
        <source>Automatennummer</source>
        <translation>Machine number</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="28"/>
        <source>Backup Automatennummer</source>
        <translation>Backup machine number</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="30"/>
        <source>Backup Betreibernummer</source>
        <translation>Backup operator number</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="32"/>
        <source>Backup Grosse Wertkarte</source>
        <translation>Backup large value card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="68"/>
        <source>Backup Transferkarte 0=ohne / 1=mit</source>
        <translation>Backup transfer card 0=without / 1=with</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="29"/>
        <source>Betreibernummer</source>
        <translation>Operator number</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="82"/>
        <source>Betreibernummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.</source>
        <translation>Operator number; prevents the use of cards on systems with a different number.</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="56"/>
        <source>Betriebsystem 1 = Zutritt, 2 = Zeiterfassung, 3 = Elektrische Energie</source>
        <translation>Operating system 1 = access, 2 = time recording, 3 = electrical energy</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="51"/>
        <source>Checksumme</source>
        <translation>Checksum</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="61"/>
        <source>Collectordaten</source>
        <translation>Collector data</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="89"/>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="44"/>
        <source>Datum der Datenübernahme</source>
        <translation>Date of the data transfer</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="90"/>
        <source>Datum und Uhrzeit der Kartenerstellung für die Übernahme in das Gerät beim Hardwaretest.</source>
        <translation>Date and time the card was made, taken over by the device in the hardware test.</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="59"/>
        <source>Datum vom letzten Update</source>
        <translation>Date of the last update</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="95"/>
        <source>Energie</source>
        <translation>Energy</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="80"/>
        <source>Energie Codekarte</source>
        <translation>Energy code card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="75"/>
        <source>Energie Collector Card</source>
        <translation>Energy collector card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="93"/>
        <source>Energie HWT-Karte</source>
        <translation>Energy HWT card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="77"/>
        <source>Energie Ladekarte</source>
        <translation>Energy load card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="96"/>
        <source>Energie MF</source>
        <translation>Energy MF</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="76"/>
        <source>Energie Parameterkarte</source>
        <translation>Energy parameter card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="72"/>
        <source>Energie Servicekarte</source>
        <translation>Energy service card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="73"/>
        <source>Energie Servicekarte X1</source>
        <translation>Energy service card X1</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="74"/>
        <source>Energie Servicekarte X2</source>
        <translation>Energy service card X2</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="78"/>
        <source>Energie Verwaltungskarte</source>
        <translation>Energy administration card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="71"/>
        <source>Energie Wertkarte</source>
        <translation>Energy value card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="79"/>
        <source>Energie Zählerstandskarte</source>
        <translation>Energy meter reading card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="41"/>
        <source>Fehler und Statusmeldungen</source>
        <translation>Errors and status messages</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="20"/>
        <source>Fehlerhafte Transaktionen</source>
        <translation>Failed transactions</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="42"/>
        <source>Firmware Version</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="66"/>
        <source>Freigabezeit für Ladeprogramm</source>
        <translation>Release time for the load program</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="54"/>
        <source>Funktion der Karte 0 = Zutritte auslesenu201A 1 = SUS und ZB einlesen</source>
        <translation>Function of the card 0 = read out accesses, 1 = read in SUS and ZB</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="31"/>
        <source>Grosse Wertkarte</source>
        <translation>Large value card</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="26"/>
        <source>Gültigkeit Ende MMDD</source>
        <translation>Validity end MMDD</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="24"/>
        <source>Gültigkeit S/E JJ/JJ</source>
        <translation>Validity S/E YY/YY</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="25"/>
        <source>Gültigkeit Start MMDD</source>
        <translation>Validity start MMDD</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="38"/>
        <source>ID (Geäteversion + KOSP-Version)</source>
        <translation>ID (device version + KOSP version)</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="85"/>
        <source>Kartenguthaben</source>
        <translation>Card credit</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="86"/>
        <source>Kartenguthaben Backup</source>
        <translation>Card credit backup</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="87"/>
        <source>Kartenguthaben in Währungseinheiten.</source>
        <translation>Card credit in currency units.</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="14"/>
        <source>Kartentyp (Backup)</source>
        <translation>Card type (backup)</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="33"/>
        <source>Kartenwert 1</source>
        <translation>Card value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="34"/>
        <source>Kartenwert 2</source>
        <translation>Card value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="35"/>
        <source>Kartenwert 3</source>
        <translation>Card value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="22"/>
        <source>Kundennummer</source>
        <translation>Customer number</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="23"/>
        <source>Kundennummer VKT</source>
        <translation>Customer number VKT</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="88"/>
        <source>Ladecode</source>
        <translation>Load code</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="19"/>
        <source>Ladefaktor</source>
        <translation>Load factor</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="63"/>
        <source>Maximal erlaubter Ladebetrag</source>
        <translation>Maximum load amount allowed</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="65"/>
        <source>Nummer für Freigabe Ladeprogramm</source>
        <translation>Number to release the load program</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="52"/>
        <source>Reserviert %d</source>
        <translation>Reserved %d</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="58"/>
        <source>Terminal</source>
        <translation>Terminal</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="15"/>
        <source>Testplatz 1</source>
        <translation>Test slot 1</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="16"/>
        <source>Testplatz 2</source>
        <translation>Test slot 2</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="39"/>
        <source>Transerdaten %3d</source>
        <translation>Transfer data %3d</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="40"/>
        <source>Transferdaten-Kartenplätze.</source>
        <translation>Transfer data card locations.</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="67"/>
        <source>Transferkarte 0 = ohne / 1 = mit</source>
        <translation>Transfer card 0 = without / 1 = with</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="13"/>
        <source>User (Backup)</source>
        <translation>User (backup)</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="18"/>
        <source>Verfügbare Transaktionen</source>
        <translation>Available transactions</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="45"/>
        <source>Wert 1</source>
        <translation>Value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="46"/>
        <source>Wert 2</source>
        <translation>Value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="47"/>
        <source>Wert 3</source>
        <translation>Value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="37"/>
        <source>Währung</source>
        <translation>Currency</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="60"/>
        <source>Zeiger zum letzten Datensatz</source>
        <translation>Pointer to the last record</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="21"/>
        <source>Zufallszahl</source>
        <translation>Random number</translation>
    </message>
    <message>
        <location filename="../cards/families/EnergyCards.cpp" line="43"/>
        <source>Übertragener Kartenwert</source>
        <translation>Transferred card value</translation>
    </message>
</context>
<context>
    <name>FRModules</name>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="32"/>
        <source>'%1' ist keine gültige ganze Zahl.</source>
        <translation>'%1' is not a valid whole number.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="21"/>
        <source>CHR(&lt;Wert&gt;)&#13;
Gibt das Zeichen mit einem bestimmten ASCII-Wert &lt;Wert&gt; zurück. Gültige Werte sind von 0 bis 255.</source>
        <translation>CHR(&lt;Value&gt;)&#13;
Returns the character with the ASCII value &lt;Value&gt;. Valid values are 0 to 255.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="26"/>
        <source>CRLF()&#13;
Gibt das Zeichen für eine neue Zeile zurück.</source>
        <translation>CRLF()&#13;
Returns the characters of a new line.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="20"/>
        <source>DOWOF(&lt;Datum&gt;)&#13;
Ergibt den Wochentag von &lt;Datum&gt;.</source>
        <translation>DOWOF(&lt;Date&gt;)&#13;
Gives the day of the week of &lt;Date&gt;.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="15"/>
        <source>Datum und Zeit</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="25"/>
        <source>GETTEXT(&lt;Ident&gt;)&#13;
Gibt den einen Ressourceneintrag zurück.</source>
        <translation>GETTEXT(&lt;Ident&gt;)&#13;
Returns a resource entry.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="28"/>
        <source>NEWLINE(&lt;Zeichenkette&gt;)&#13;
Fügt einen Zeilenvorschub nach der Zeichenkette ein, wenn diese nicht leer ist.</source>
        <translation>NEWLINE(&lt;String&gt;)&#13;
Appends a line feed to the string when it is not empty.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="18"/>
        <source>TIMETOHIM(&lt;Zeit&gt;)&#13;
Konvertiert &lt;Zeit&gt; in das Format hh.hh.</source>
        <translation>TIMETOHIM(&lt;Time&gt;)&#13;
Converts &lt;Time&gt; into the format hh.hh.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="17"/>
        <source>TIMETOHM(&lt;Zeit&gt;)&#13;
Konvertiert &lt;Zeit&gt; in das Format hh:mm.</source>
        <translation>TIMETOHM(&lt;Time&gt;)&#13;
Converts &lt;Time&gt; into the format hh:mm.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="27"/>
        <source>TRIMLINES(&lt;Zeichenkette&gt;)&#13;
Entfernt leere Zeilen.</source>
        <translation>TRIMLINES(&lt;String&gt;)&#13;
Removes empty lines.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="19"/>
        <source>WEEKOF(&lt;Datum&gt;)&#13;
Ergibt die Woche von &lt;Datum&gt;.</source>
        <translation>WEEKOF(&lt;Date&gt;)&#13;
Gives the week of &lt;Date&gt;.</translation>
    </message>
    <message>
        <location filename="../app/reports/FRModules.cpp" line="16"/>
        <source>Zeichenkette</source>
        <translation>String</translation>
    </message>
</context>
<context>
    <name>Forms</name>
    <message>
        <location filename="../app/reports/RangeSelection.cpp" line="40"/>
        <source> bis </source>
        <translation> to </translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="105"/>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="83"/>
        <source>&amp;Administrator</source>
        <translation>&amp;Administrator</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="102"/>
        <source>&amp;Aktualisieren</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="98"/>
        <source>&amp;Bearbeiten...</source>
        <translation>&amp;Edit...</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="88"/>
        <source>&amp;Benutzername:</source>
        <translation>&amp;User name:</translation>
    </message>
    <message>
        <location filename="../app/cardui/VorlanValue.cpp" line="24"/>
        <source>&amp;Betrag:</source>
        <translation>&amp;Amount:</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="143"/>
        <source>&amp;Bezeichnung:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="147"/>
        <source>&amp;Filter</source>
        <translation>&amp;Filter</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="145"/>
        <source>&amp;Gruppe:</source>
        <translation>&amp;Group:</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="92"/>
        <source>&amp;Kennwort:</source>
        <translation>&amp;Password:</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="101"/>
        <source>&amp;Löschen</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="90"/>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="167"/>
        <source>&amp;Schließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="108"/>
        <source>&amp;Speichern</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <location filename="../app/reports/RangeSelection.cpp" line="50"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="148"/>
        <source>Administrator</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="146"/>
        <source>Akti&amp;viert:</source>
        <translation>Acti&amp;ve:</translation>
    </message>
    <message>
        <location filename="../app/reports/ActionProtocol.cpp" line="32"/>
        <source>Aktion</source>
        <translation>Action</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="118"/>
        <source>Aktive</source>
        <translation>Active</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="116"/>
        <source>Aktive und inaktive Einträge zeigen</source>
        <translation>Show active and inactive entries</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="116"/>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <location filename="../app/reports/RangeSelection.cpp" line="30"/>
        <source>Alles</source>
        <translation>All</translation>
    </message>
    <message>
        <location filename="../app/reports/ActionProtocol.cpp" line="30"/>
        <source>Auflistung aller Benutzeraktionen</source>
        <translation>List of all user actions</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="50"/>
        <source>Auflistung aller Ladungen und Löschungen</source>
        <translation>List of all loads and clearings</translation>
    </message>
    <message>
        <location filename="../app/reports/RangeSelection.cpp" line="28"/>
        <source>Auswahl</source>
        <translation>Selection</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardProperties.cpp" line="144"/>
        <source>B&amp;eschreibung:</source>
        <translation>D&amp;escription:</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="53"/>
        <source>Bemerkungen</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="148"/>
        <source>Benutzername</source>
        <translation>User name</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="144"/>
        <source>Benutzerverwaltung</source>
        <translation>User administration</translation>
    </message>
    <message>
        <location filename="../app/reports/RangeSelection.cpp" line="26"/>
        <source>Bereichsauswahl</source>
        <translation>Range selection</translation>
    </message>
    <message>
        <location filename="../app/reports/ActionProtocol.cpp" line="32"/>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="227"/>
        <source>Datenquellen</source>
        <translation>Data sources</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="76"/>
        <source>Datenquellen und Funktionen</source>
        <translation>Data sources and functions</translation>
    </message>
    <message>
        <location filename="../app/reports/ActionProtocol.cpp" line="32"/>
        <source>Datum / Zeit</source>
        <translation>Date / time</translation>
    </message>
    <message>
        <location filename="../app/reports/Reports.cpp" line="33"/>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="66"/>
        <source>Druckt das Ladeprotokoll</source>
        <translation>Prints the load log</translation>
    </message>
    <message>
        <location filename="../app/reports/RangeSelection.cpp" line="32"/>
        <source>Eingeschränkt:</source>
        <translation>Restricted:</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="97"/>
        <source>Erstellt eine neue Kartengruppe</source>
        <translation>Creates a new card group</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="95"/>
        <source>Erstellt eine neue Wertkarte</source>
        <translation>Creates a new value card</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXAbout.cpp" line="246"/>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="162"/>
        <source>Filter der Kartenverwaltung</source>
        <translation>Filter of the card administration</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="240"/>
        <source>Funktionen</source>
        <translation>Functions</translation>
    </message>
    <message>
        <location filename="../app/reports/Reports.cpp" line="36"/>
        <source>Gewählte Berichte als Vorschau anzeigen</source>
        <translation>Show the chosen reports as a preview</translation>
    </message>
    <message>
        <location filename="../app/reports/Reports.cpp" line="34"/>
        <source>Gewählte Berichte gemäss Einstellung in den Optionen drucken</source>
        <translation>Print the chosen reports as set in the options</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="99"/>
        <source>Gewählten Eintrag bearbeiten</source>
        <translation>Edit the selected entry</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="101"/>
        <source>Gewählten Eintrag löschen</source>
        <translation>Delete the selected entry</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="119"/>
        <source>Inaktive</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardPropertiesView.cpp" line="20"/>
        <source>Karteneigenschaften</source>
        <translation>Card properties</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="52"/>
        <source>Kartenstatus</source>
        <translation>Card status</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="103"/>
        <source>Kartenverwaltung auffrischen</source>
        <translation>Refresh the card administration</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="93"/>
        <source>Kennwort &amp;bestätigen:</source>
        <translation>&amp;Confirm password:</translation>
    </message>
    <message>
        <location filename="../app/cardui/VorlanValue.cpp" line="18"/>
        <source>Ladebetrag</source>
        <translation>Load amount</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="61"/>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="62"/>
        <source>Löscht den aktuellen Datensatz</source>
        <translation>Deletes the current record</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="148"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="96"/>
        <source>Neue &amp;Kartengruppe</source>
        <translation>New card &amp;group</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="94"/>
        <source>Neue &amp;Werkarte...</source>
        <translation>New &amp;value card...</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="118"/>
        <source>Nur aktive Einträge zeigen</source>
        <translation>Show active entries only</translation>
    </message>
    <message>
        <location filename="../app/cardui/CardAdministration.cpp" line="120"/>
        <source>Nur inaktive Einträge zeigen</source>
        <translation>Show inactive entries only</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="52"/>
        <source>Quittung</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="111"/>
        <source>S&amp;chliessen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXAbout.cpp" line="244"/>
        <source>Um das Property ShortCut zu nutzen, muss die Komponente in ein Formular </source>
        <translation>Um das Property ShortCut zu nutzen, muss die Komponente in ein Formular </translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="251"/>
        <source>Variablen</source>
        <translation>Variables</translation>
    </message>
    <message>
        <location filename="../app/reports/Reports.cpp" line="35"/>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
    <message>
        <location filename="../app/reports/Reports.cpp" line="31"/>
        <source>Wählen Sie hier die gewünschten Berichte, welche erstellt werden sollen</source>
        <translation>Choose the reports to be created here</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXAbout.cpp" line="205"/>
        <source>Zeigt Informationen über die Applikation an.</source>
        <translation>Shows information about the application.</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="64"/>
        <source>Zeigt eine Druckvorschau</source>
        <translation>Shows a print preview</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="364"/>
        <source>dd.MM.yyyy HH:mm:ss</source>
        <translation>dd.MM.yyyy HH:mm:ss</translation>
    </message>
</context>
<context>
    <name>GlobalSettings</name>
    <message>
        <location filename="../app/database/GlobalSettings.cpp" line="18"/>
        <source>Betrag auf Karte</source>
        <translation>Amount on card</translation>
    </message>
    <message>
        <location filename="../app/database/GlobalSettings.cpp" line="19"/>
        <source>Kartenpunkte</source>
        <translation>Card points</translation>
    </message>
    <message>
        <location filename="../app/database/GlobalSettings.cpp" line="17"/>
        <source>Kartenwert</source>
        <translation>Card value</translation>
    </message>
    <message>
        <location filename="../app/database/GlobalSettings.cpp" line="20"/>
        <source>MWSt-Nr.</source>
        <translation>VAT no.</translation>
    </message>
    <message>
        <location filename="../app/database/GlobalSettings.cpp" line="16"/>
        <source>Punkte</source>
        <translation>Points</translation>
    </message>
    <message>
        <location filename="../app/database/GlobalSettings.cpp" line="21"/>
        <source>UST-ID</source>
        <translation>VAT ID</translation>
    </message>
</context>
<context>
    <name>KeyCards</name>
    <message>
        <location filename="../app/dialogs/KeyCards.cpp" line="16"/>
        <source>Falsche oder unbekannte Karte gefunden [%s].</source>
        <translation>Wrong or unknown card found [%s].</translation>
    </message>
    <message>
        <location filename="../app/dialogs/KeyCards.cpp" line="14"/>
        <source>Fehler beim Lesen der Karte.</source>
        <translation>Error reading the card.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/KeyCards.cpp" line="15"/>
        <source>Karte ist nicht registriert!</source>
        <translation>The card is not registered!</translation>
    </message>
</context>
<context>
    <name>Languages</name>
    <message>
        <location filename="../app/reports/Languages.cpp" line="8"/>
        <source>Der Text Nr. %d ist nicht vorhanden.</source>
        <translation>Text no. %d does not exist.</translation>
    </message>
</context>
<context>
    <name>MaltorenCards</name>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="26"/>
        <source>%0:s, %1:u</source>
        <translation>%0:s, %1:u</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="24"/>
        <source>%0:s..%1:s</source>
        <translation>%0:s..%1:s</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="25"/>
        <source>%1:u, %0:s</source>
        <translation>%1:u, %0:s</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="32"/>
        <source>30x YYKW zzz</source>
        <translation>30x YYKW zzz</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="45"/>
        <source>Abbuchwert</source>
        <translation>Debit value</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="92"/>
        <source>Anzahl Blöcke</source>
        <translation>Number of blocks</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="40"/>
        <source>Anzahl Ladungen</source>
        <translation>Number of loads</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="167"/>
        <source>Arbeit: LCD-Hintergrundbeleuchtung</source>
        <translation>Working: LCD backlight</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="166"/>
        <source>Arbeit: LCD-Kontrast</source>
        <translation>Working: LCD contrast</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="170"/>
        <source>Arbeit: Ladebetrag</source>
        <translation>Working: load amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="169"/>
        <source>Arbeit: Ladecode</source>
        <translation>Working: load code</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="186"/>
        <source>Arbeit: Maschine 1 Abschaltverzögerung</source>
        <translation>Working: machine 1 switch-off delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="189"/>
        <source>Arbeit: Maschine 1 Anzahl Abbuchungen</source>
        <translation>Working: machine 1 number of debits</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="179"/>
        <source>Arbeit: Maschine 1 Fixtarif Betrag</source>
        <translation>Working: machine 1 fixed tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="188"/>
        <source>Arbeit: Maschine 1 Freigabe Türöffnung</source>
        <translation>Working: machine 1 door opening release</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="187"/>
        <source>Arbeit: Maschine 1 Servicemode</source>
        <translation>Working: machine 1 service mode</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="185"/>
        <source>Arbeit: Maschine 1 Stromschwelle</source>
        <translation>Working: machine 1 current threshold</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="184"/>
        <source>Arbeit: Maschine 1 Verrechnungsverzögerung</source>
        <translation>Working: machine 1 billing delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="181"/>
        <source>Arbeit: Maschine 1 Zeittarif Betrag</source>
        <translation>Working: machine 1 time tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="180"/>
        <source>Arbeit: Maschine 1 Zeittarif Dauer</source>
        <translation>Working: machine 1 time tariff duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="182"/>
        <source>Arbeit: Maschine 1 max. Programmdauer</source>
        <translation>Working: machine 1 max. program duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="183"/>
        <source>Arbeit: Maschine 1 max. Programmstartaufschub</source>
        <translation>Working: machine 1 max. program start delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="197"/>
        <source>Arbeit: Maschine 2 Abschaltverzögerung</source>
        <translation>Working: machine 2 switch-off delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="200"/>
        <source>Arbeit: Maschine 2 Anzahl Abbuchungen</source>
        <translation>Working: machine 2 number of debits</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="190"/>
        <source>Arbeit: Maschine 2 Fixtarif Betrag</source>
        <translation>Working: machine 2 fixed tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="199"/>
        <source>Arbeit: Maschine 2 Freigabe Türöffnung</source>
        <translation>Working: machine 2 door opening release</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="198"/>
        <source>Arbeit: Maschine 2 Servicemode</source>
        <translation>Working: machine 2 service mode</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="196"/>
        <source>Arbeit: Maschine 2 Stromschwelle</source>
        <translation>Working: machine 2 current threshold</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="195"/>
        <source>Arbeit: Maschine 2 Verrechnungsverzögerung</source>
        <translation>Working: machine 2 billing delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="192"/>
        <source>Arbeit: Maschine 2 Zeittarif Betrag</source>
        <translation>Working: machine 2 time tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="191"/>
        <source>Arbeit: Maschine 2 Zeittarif Dauer</source>
        <translation>Working: machine 2 time tariff duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="193"/>
        <source>Arbeit: Maschine 2 max. Programmdauer</source>
        <translation>Working: machine 2 max. program duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="194"/>
        <source>Arbeit: Maschine 2 max. Programmstartaufschub</source>
        <translation>Working: machine 2 max. program start delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="178"/>
        <source>Arbeit: Parameteranzeige</source>
        <translation>Working: parameter display</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="171"/>
        <source>Arbeit: Schrittgrösse Ladebetrag</source>
        <translation>Working: load amount step</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="175"/>
        <source>Arbeit: Service-Freigabezeit</source>
        <translation>Working: service release time</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="168"/>
        <source>Arbeit: Signalton</source>
        <translation>Working: beep</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="177"/>
        <source>Arbeit: Signalton bei Fehler</source>
        <translation>Working: beep on error</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="165"/>
        <source>Arbeit: Sprache</source>
        <translation>Working: language</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="176"/>
        <source>Arbeit: Zeit bis Standby</source>
        <translation>Working: time to standby</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="174"/>
        <source>Arbeit: max. Kartenguthaben</source>
        <translation>Working: max. card credit</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="173"/>
        <source>Arbeit: max. Kreditbetrag</source>
        <translation>Working: max. credit amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="172"/>
        <source>Arbeit: max. Kredittage</source>
        <translation>Working: max. credit days</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="51"/>
        <source>Backup Abbuchwert</source>
        <translation>Backup debit value</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="46"/>
        <source>Backup Anzahl Ladungen</source>
        <translation>Backup number of loads</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="48"/>
        <source>Backup Kartenwert 1</source>
        <translation>Backup card value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="49"/>
        <source>Backup Kartenwert 2</source>
        <translation>Backup card value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="50"/>
        <source>Backup Kartenwert 3</source>
        <translation>Backup card value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="47"/>
        <source>Backup Waschküchennummer</source>
        <translation>Backup laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="91"/>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="33"/>
        <source>Datum und Uhrzeit der Kartenerstellung für die Übernahme in das Gerät beim Hardwaretest.</source>
        <translation>Date and time the card was made, taken over by the device in the hardware test.</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="82"/>
        <source>Datum vom letzten Block</source>
        <translation>Date of the last block</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="35"/>
        <source>Der Wert der Formel "%s * %s / %s" muss kleiner als 1000 sein!</source>
        <translation>The value of the formula "%s * %s / %s" must be less than 1000!</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="202"/>
        <source>Einlieferzeit Offline</source>
        <translation>Delivery time offline</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="203"/>
        <source>Einlieferzeit Online 1</source>
        <translation>Delivery time online 1</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="204"/>
        <source>Einlieferzeit Online 2</source>
        <translation>Delivery time online 2</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="205"/>
        <source>Einlieferzeit Online 3</source>
        <translation>Delivery time online 3</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="126"/>
        <source>Einschränkung Benutzung</source>
        <translation>Restriction of use</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="122"/>
        <source>Einschränkung Seriennummer</source>
        <translation>Restriction serial number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="123"/>
        <source>Einschränkung Waschküchennummer</source>
        <translation>Restriction laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="213"/>
        <source>GPRS APN</source>
        <translation>GPRS APN</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="215"/>
        <source>GPRS Dialin</source>
        <translation>GPRS Dialin</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="214"/>
        <source>GPRS Provider</source>
        <translation>GPRS Provider</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="23"/>
        <source>Generalschlüssel</source>
        <translation>Master key</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="125"/>
        <source>Generelle Freigabe</source>
        <translation>General release</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="57"/>
        <source>Geräte ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="58"/>
        <source>Geräte Seriennummer</source>
        <translation>Device serial number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="88"/>
        <source>Kartenguthaben</source>
        <translation>Card credit</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="89"/>
        <source>Kartenguthaben Backup</source>
        <translation>Card credit backup</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="37"/>
        <source>Kartentyp (Backup)</source>
        <translation>Card type (backup)</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="42"/>
        <source>Kartenwert 1</source>
        <translation>Card value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="43"/>
        <source>Kartenwert 2</source>
        <translation>Card value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="44"/>
        <source>Kartenwert 3</source>
        <translation>Card value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="85"/>
        <source>Kreditdatum</source>
        <translation>Credit date</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="55"/>
        <source>Ladecode</source>
        <translation>Load code</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="220"/>
        <source>Maltoren</source>
        <translation>Maltoren</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="99"/>
        <source>Maltoren Cash-Init Card</source>
        <translation>Maltoren Cash-Init Card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="103"/>
        <source>Maltoren Generalschlüsselkarte</source>
        <translation>Maltoren master key card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="115"/>
        <source>Maltoren Generalschlüsselkarte Mifare 1K</source>
        <translation>Maltoren master key card Mifare 1K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="102"/>
        <source>Maltoren Hardwaretestkarte</source>
        <translation>Maltoren hardware test card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="113"/>
        <source>Maltoren Hardwaretestkarte Mifare 4K</source>
        <translation>Maltoren hardware test card Mifare 4K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="95"/>
        <source>Maltoren Ladekarte</source>
        <translation>Maltoren load card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="110"/>
        <source>Maltoren Ladekarte Mifare 1K</source>
        <translation>Maltoren load card Mifare 1K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="221"/>
        <source>Maltoren MF</source>
        <translation>Maltoren MF</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="96"/>
        <source>Maltoren Parameterkarte</source>
        <translation>Maltoren parameter card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="117"/>
        <source>Maltoren Parameterkarte Mifare 4K</source>
        <translation>Maltoren parameter card Mifare 4K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="98"/>
        <source>Maltoren Service Testprogramm</source>
        <translation>Maltoren service test program</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="101"/>
        <source>Maltoren Servicekarte</source>
        <translation>Maltoren service card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="112"/>
        <source>Maltoren Servicekarte Mifare 1K</source>
        <translation>Maltoren service card Mifare 1K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="97"/>
        <source>Maltoren Verwaltungskarte</source>
        <translation>Maltoren administration card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="114"/>
        <source>Maltoren Verwaltungskarte Mifare 1K</source>
        <translation>Maltoren administration card Mifare 1K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="94"/>
        <source>Maltoren Wertkarte</source>
        <translation>Maltoren value card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="106"/>
        <source>Maltoren Wertkarte Mifare 1K</source>
        <translation>Maltoren value card Mifare 1K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="109"/>
        <source>Maltoren Wertkarte Mifare 1K Custom 12</source>
        <translation>Maltoren value card Mifare 1K Custom 12</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="107"/>
        <source>Maltoren Wertkarte Mifare 1K mit ID</source>
        <translation>Maltoren value card Mifare 1K with ID</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="108"/>
        <source>Maltoren Wertkarte Mifare 4K Custom 11</source>
        <translation>Maltoren value card Mifare 4K Custom 11</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="100"/>
        <source>Maltoren Zählerstandskarte</source>
        <translation>Maltoren meter reading card</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="111"/>
        <source>Maltoren Zählerstandskarte Mifare 1K</source>
        <translation>Maltoren meter reading card Mifare 1K</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="59"/>
        <source>P-001 Waschküchennummer</source>
        <translation>P-001 Laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="61"/>
        <source>P-002 Ladebetrag [Rp.]</source>
        <translation>P-002 Load amount [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="60"/>
        <source>P-003 Ladekartencode</source>
        <translation>P-003 Load card code</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="62"/>
        <source>P-004 Stromfreigabe für Türöffnung</source>
        <translation>P-004 Power release for door opening</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="63"/>
        <source>P-005 Service Freigabezeit [s]</source>
        <translation>P-005 Service release time [s]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="64"/>
        <source>P-006 Signalton</source>
        <translation>P-006 Beep</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="65"/>
        <source>P-099 Kompatibilität</source>
        <translation>P-099 Compatibility</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="66"/>
        <source>P-100 Programmdauer Last 1 [m]</source>
        <translation>P-100 Program duration load 1 [m]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="67"/>
        <source>P-101 Programmbetrag Last 1 [Rp.]</source>
        <translation>P-101 Program amount load 1 [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="68"/>
        <source>P-102 Max. Programmdauer Last 1 [m]</source>
        <translation>P-102 Max. program duration load 1 [m]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="69"/>
        <source>P-103 Max. Startaufschub Last 1 [m]</source>
        <translation>P-103 Max. start delay load 1 [m]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="70"/>
        <source>P-104 Stromansprechverzögerung Last 1 [s]</source>
        <translation>P-104 Current response delay load 1 [s]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="71"/>
        <source>P-105 Stromschwelle Last 1 [mA]</source>
        <translation>P-105 Current threshold load 1 [mA]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="72"/>
        <source>P-106 Abschaltverzögerung Last 1 [s]</source>
        <translation>P-106 Switch-off delay load 1 [s]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="73"/>
        <source>P-200 Programmdauer Last 2 [m]</source>
        <translation>P-200 Program duration load 2 [m]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="74"/>
        <source>P-201 Programmbetrag Last 2 [Rp.]</source>
        <translation>P-201 Program amount load 2 [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="75"/>
        <source>P-202 Max. Programmdauer Last 2 [m]</source>
        <translation>P-202 Max. program duration load 2 [m]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="76"/>
        <source>P-203 Max. Startaufschub Last 2 [m]</source>
        <translation>P-203 Max. start delay load 2 [m]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="77"/>
        <source>P-204 Stromansprechverzögerung Last 2 [s]</source>
        <translation>P-204 Current response delay load 2 [s]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="78"/>
        <source>P-205 Stromschwelle Last 2 [mA]</source>
        <translation>P-205 Current threshold load 2 [mA]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="79"/>
        <source>P-206 Abschaltverzögerung Last 2 [s]</source>
        <translation>P-206 Switch-off delay load 2 [s]</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="218"/>
        <source>PPP Authentifizierung</source>
        <translation>PPP authentication</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="217"/>
        <source>PPP Passwort</source>
        <translation>PPP password</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="216"/>
        <source>PPP User</source>
        <translation>PPP User</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="124"/>
        <source>Parameterversion</source>
        <translation>Parameter version</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="120"/>
        <source>Parameterverzeichnis</source>
        <translation>Parameter directory</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="127"/>
        <source>Parameterverzeichnisgrösse</source>
        <translation>Parameter directory size</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="207"/>
        <source>Partner</source>
        <translation>Partner</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="212"/>
        <source>SIM PIN</source>
        <translation>SIM PIN</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="90"/>
        <source>Seriennummer</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="81"/>
        <source>Seriennummer MW</source>
        <translation>Serial number MW</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="29"/>
        <source>Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes (Gerätetyp, Jahr- / Kalenderwoche und fortlaufende Nummer pro Woche).</source>
        <translation>Serial number, a unique number that identifies the device (device type, year / calendar week and running number per week).</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="27"/>
        <source>Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes.</source>
        <translation>Serial number, a unique number that identifies the device.</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="210"/>
        <source>Sorvex Hostname</source>
        <translation>Sorvex Hostname</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="209"/>
        <source>Sorvex Port</source>
        <translation>Sorvex Port</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="211"/>
        <source>Sorvex URI</source>
        <translation>Sorvex URI</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="87"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="208"/>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="206"/>
        <source>Systembetreiber</source>
        <translation>System operator</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="52"/>
        <source>Testplatz 1</source>
        <translation>Test slot 1</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="53"/>
        <source>Testplatz 2</source>
        <translation>Test slot 2</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="54"/>
        <source>Testplatz 3 (FW-Version)</source>
        <translation>Test slot 3 (FW version)</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="121"/>
        <source>Text (%d Zeichen)</source>
        <translation>Text (%d characters)</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="86"/>
        <source>Transaktion</source>
        <translation>Transaction</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="38"/>
        <source>User (Backup)</source>
        <translation>User (backup)</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="41"/>
        <source>Waschküchennummer</source>
        <translation>Laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="20"/>
        <source>Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.</source>
        <translation>Laundry number; prevents the use of cards on systems with a different number.</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="131"/>
        <source>Werk: LCD-Hintergrundbeleuchtung</source>
        <translation>Factory: LCD backlight</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="130"/>
        <source>Werk: LCD-Kontrast</source>
        <translation>Factory: LCD contrast</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="134"/>
        <source>Werk: Ladebetrag</source>
        <translation>Factory: load amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="133"/>
        <source>Werk: Ladecode</source>
        <translation>Factory: load code</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="150"/>
        <source>Werk: Maschine 1 Abschaltverzögerung</source>
        <translation>Factory: machine 1 switch-off delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="153"/>
        <source>Werk: Maschine 1 Anzahl Abbuchungen</source>
        <translation>Factory: machine 1 number of debits</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="143"/>
        <source>Werk: Maschine 1 Fixtarif Betrag</source>
        <translation>Factory: machine 1 fixed tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="152"/>
        <source>Werk: Maschine 1 Freigabe Türöffnung</source>
        <translation>Factory: machine 1 door opening release</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="151"/>
        <source>Werk: Maschine 1 Servicemode</source>
        <translation>Factory: machine 1 service mode</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="149"/>
        <source>Werk: Maschine 1 Stromschwelle</source>
        <translation>Factory: machine 1 current threshold</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="148"/>
        <source>Werk: Maschine 1 Verrechnungsverzögerung</source>
        <translation>Factory: machine 1 billing delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="145"/>
        <source>Werk: Maschine 1 Zeittarif Betrag</source>
        <translation>Factory: machine 1 time tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="144"/>
        <source>Werk: Maschine 1 Zeittarif Dauer</source>
        <translation>Factory: machine 1 time tariff duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="146"/>
        <source>Werk: Maschine 1 max. Programmdauer</source>
        <translation>Factory: machine 1 max. program duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="147"/>
        <source>Werk: Maschine 1 max. Programmstartaufschub</source>
        <translation>Factory: machine 1 max. program start delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="161"/>
        <source>Werk: Maschine 2 Abschaltverzögerung</source>
        <translation>Factory: machine 2 switch-off delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="164"/>
        <source>Werk: Maschine 2 Anzahl Abbuchungen</source>
        <translation>Factory: machine 2 number of debits</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="154"/>
        <source>Werk: Maschine 2 Fixtarif Betrag</source>
        <translation>Factory: machine 2 fixed tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="163"/>
        <source>Werk: Maschine 2 Freigabe Türöffnung</source>
        <translation>Factory: machine 2 door opening release</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="162"/>
        <source>Werk: Maschine 2 Servicemode</source>
        <translation>Factory: machine 2 service mode</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="160"/>
        <source>Werk: Maschine 2 Stromschwelle</source>
        <translation>Factory: machine 2 current threshold</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="159"/>
        <source>Werk: Maschine 2 Verrechnungsverzögerung</source>
        <translation>Factory: machine 2 billing delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="156"/>
        <source>Werk: Maschine 2 Zeittarif Betrag</source>
        <translation>Factory: machine 2 time tariff amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="155"/>
        <source>Werk: Maschine 2 Zeittarif Dauer</source>
        <translation>Factory: machine 2 time tariff duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="157"/>
        <source>Werk: Maschine 2 max. Programmdauer</source>
        <translation>Factory: machine 2 max. program duration</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="158"/>
        <source>Werk: Maschine 2 max. Programmstartaufschub</source>
        <translation>Factory: machine 2 max. program start delay</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="142"/>
        <source>Werk: Parameteranzeige</source>
        <translation>Factory: parameter display</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="135"/>
        <source>Werk: Schrittgrösse Ladebetrag</source>
        <translation>Factory: load amount step</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="139"/>
        <source>Werk: Service-Freigabezeit</source>
        <translation>Factory: service release time</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="132"/>
        <source>Werk: Signalton</source>
        <translation>Factory: beep</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="141"/>
        <source>Werk: Signalton bei Fehler</source>
        <translation>Factory: beep on error</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="129"/>
        <source>Werk: Sprache</source>
        <translation>Factory: language</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="128"/>
        <source>Werk: Waschküchennummer</source>
        <translation>Factory: laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="140"/>
        <source>Werk: Zeit bis Standby</source>
        <translation>Factory: time to standby</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="138"/>
        <source>Werk: max. Kartenguthaben</source>
        <translation>Factory: max. card credit</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="137"/>
        <source>Werk: max. Kreditbetrag</source>
        <translation>Factory: max. credit amount</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="136"/>
        <source>Werk: max. Kredittage</source>
        <translation>Factory: max. credit days</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="28"/>
        <source>YWWy xxxx</source>
        <translation>YWWy xxxx</translation>
    </message>
    <message>
        <location filename="../cards/families/MaltorenCards.cpp" line="83"/>
        <source>Zeiger zum letzten Servicedatenblock</source>
        <translation>Pointer to the last service data block</translation>
    </message>
</context>
<context>
    <name>MasterSettings</name>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="104"/>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="77"/>
        <source>&amp;Einstellungen...</source>
        <translation>&amp;Settings...</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="103"/>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="62"/>
        <source>Adresse</source>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="82"/>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="81"/>
        <source>Bearbeiten vorhandener Berichte.</source>
        <translation>Editing of existing reports.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="79"/>
        <source>Berichte</source>
        <translation>Reports</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="89"/>
        <source>Berichtseinstellungen</source>
        <translation>Report settings</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="47"/>
        <source>Betrag &amp;bearbeiten</source>
        <translation>&amp;Edit amount</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="48"/>
        <source>Betrag &amp;löschen</source>
        <translation>&amp;Delete amount</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="57"/>
        <source>Betreiber</source>
        <translation>Operator</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="70"/>
        <source>Betreibernummer</source>
        <translation>Operator number</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="74"/>
        <source>Datenbank</source>
        <translation>Database</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="84"/>
        <source>Die Bericht wurde wiederhergestellt!</source>
        <translation>The report has been restored!</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="85"/>
        <source>Dieser Bericht kann nicht wiederhergestellt werden!</source>
        <translation>This report cannot be restored!</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="96"/>
        <source>Drucker</source>
        <translation>Printer</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="97"/>
        <source>Druckerdialog</source>
        <translation>Printer dialog</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="95"/>
        <source>Druckvorschau</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="88"/>
        <source>Durchsuchen...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="67"/>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="55"/>
        <source>Einstellung der Anzahl der Dezimalstellen des Kartenbetrags.</source>
        <translation>Setting of the number of decimal places of the card amount.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="92"/>
        <source>Einstellung der Anzahl der Kopien der Quittung, die nach dem Laden gedruckt werden.</source>
        <translation>Setting of the number of receipt copies printed after loading.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="54"/>
        <source>Einstellung der Bezeichnung des Kartenbetrags.</source>
        <translation>Setting of the name of the card amount.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="94"/>
        <source>Einstellung der Druckausgabe.</source>
        <translation>Setting of the print output.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="52"/>
        <source>Einstellung der Einheit auf den Karten.</source>
        <translation>Setting of the unit on the cards.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="46"/>
        <source>Einstellung der Vorgabeladebeträge.</source>
        <translation>Setting of the predefined load amounts.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="101"/>
        <source>Einstellung des zu verwendenden Kartenlesers.</source>
        <translation>Setting of the card reader to be used.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="75"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="65"/>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="60"/>
        <source>Firma</source>
        <translation>Company</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="53"/>
        <source>Kartenbetrag</source>
        <translation>Card amount</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="51"/>
        <source>Karteneinheit</source>
        <translation>Card unit</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="100"/>
        <source>Kartenleser</source>
        <translation>Card reader</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="58"/>
        <source>Kontakt</source>
        <translation>Contact</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="59"/>
        <source>Kontaktinformationen des Betreibers für Auswertungen.</source>
        <translation>The operator's contact information for evaluations.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="90"/>
        <source>Kopfzeile drucken</source>
        <translation>Print header</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="45"/>
        <source>Ladebeträge</source>
        <translation>Load amounts</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="72"/>
        <source>MWSt Satz</source>
        <translation>VAT rate</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="66"/>
        <source>Mobiltelefon</source>
        <translation>Mobile phone</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="61"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="71"/>
        <source>Nummer bearbeiten</source>
        <translation>Edit number</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="43"/>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="86"/>
        <source>Ordner</source>
        <translation>Folder</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="63"/>
        <source>PLZ / Ort</source>
        <translation>Postcode / City</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="49"/>
        <source>Sind Sie sicher, dass Sie den markierten Ladebetrag löschen wollen?</source>
        <translation>Are you sure you want to delete the selected load amount?</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="64"/>
        <source>Telefon</source>
        <translation>Phone</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="99"/>
        <source>Verschiedenes</source>
        <translation>Miscellaneous</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="44"/>
        <source>Vorgaben</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="80"/>
        <source>Vorhandene Berichte</source>
        <translation>Existing reports</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="83"/>
        <source>Wiederherstellen</source>
        <translation>Restore</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="68"/>
        <source>Zusatzdaten</source>
        <translation>Additional data</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="69"/>
        <source>Zusatzinformationen des Betreibers für Auswertungen und Betrieb.</source>
        <translation>The operator's additional information for evaluations and operation.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="76"/>
        <source>Änderung der Einstellungen für den Zugriff auf die Datenbank.</source>
        <translation>Change of the settings for access to the database.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="91"/>
        <source>Änderung des Druckes mit oder ohne Kopfzeile.</source>
        <translation>Change of printing with or without header.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="87"/>
        <source>Änderung des Ordners für die Berichte.</source>
        <translation>Change of the folder for the reports.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/MasterSettings.cpp" line="105"/>
        <source>Über&amp;nehmen</source>
        <translation>&amp;Apply</translation>
    </message>
</context>
<context>
    <name>MemoryCard</name>
    <message>
        <location filename="../cards/model/MemoryCard.cpp" line="14"/>
        <source>%0:s (%1:d-%2:d)</source>
        <translation>%0:s (%1:d-%2:d)</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCard.cpp" line="15"/>
        <source>%0:s (%1:d-%2:d) löschen mit %3:d</source>
        <translation>%0:s (%1:d-%2:d) clear with %3:d</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCard.cpp" line="17"/>
        <source>Kartentyp "%s" ist nicht vollständig implementiert!</source>
        <translation>Card type "%s" is not fully implemented!</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCard.cpp" line="16"/>
        <source>Sektor %d / Block %d</source>
        <translation>Sector %d / block %d</translation>
    </message>
</context>
<context>
    <name>MemoryCardProperties</name>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="31"/>
        <source>%0:s, %1:s</source>
        <translation>%0:s, %1:s</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="28"/>
        <source>%0:s..%1:s</source>
        <translation>%0:s..%1:s</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="30"/>
        <source>%1:s, %0:s</source>
        <translation>%1:s, %0:s</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="29"/>
        <source>%s</source>
        <translation>%s</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="42"/>
        <source>??</source>
        <translation>??</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="16"/>
        <source>Byte-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>Byte card location, values from %0:d to %1:d are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="22"/>
        <source>Currency-Kartenplatz, Werte von %0:n bis %1:n sind möglich.</source>
        <translation>Currency card location, values from %0:n to %1:n are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="43"/>
        <source>DE</source>
        <translation>DE</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="19"/>
        <source>DWord-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>DWord card location, values from %0:d to %1:d are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="23"/>
        <source>Datum-/Uhrzeit-Kartenplatz, Werte von %0:s bis %1:s sind möglich.</source>
        <translation>Date/time card location, values from %0:s to %1:s are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="24"/>
        <source>Datums-Kartenplatz, Werte von %0:s bis %1:s sind möglich.</source>
        <translation>Date card location, values from %0:s to %1:s are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="36"/>
        <source>Deutsch</source>
        <translation>German</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="46"/>
        <source>EN</source>
        <translation>EN</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="47"/>
        <source>ES</source>
        <translation>ES</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="40"/>
        <source>Englisch</source>
        <translation>English</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="44"/>
        <source>FR</source>
        <translation>FR</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="37"/>
        <source>Französisch</source>
        <translation>French</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="33"/>
        <source>GUID</source>
        <translation>GUID</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="27"/>
        <source>GUID-Kartenplatz</source>
        <translation>GUID card location</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="45"/>
        <source>IT</source>
        <translation>IT</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="20"/>
        <source>Integer-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>Integer card location, values from %0:d to %1:d are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="38"/>
        <source>Italienisch</source>
        <translation>Italian</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="39"/>
        <source>R?</source>
        <translation>R?</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="41"/>
        <source>Spanisch</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="26"/>
        <source>String-Kartenplatz, ASCII-Zeichen von 0 bis 255 sind möglich.</source>
        <translation>String card location, ASCII characters from 0 to 255 are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="32"/>
        <source>Text (%d Zeichen)</source>
        <translation>Text (%d characters)</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="18"/>
        <source>UInt24-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>UInt24 card location, values from %0:d to %1:d are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="21"/>
        <source>UInt64R-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>UInt64R card location, values from %0:d to %1:d are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="25"/>
        <source>Uhrzeit-Kartenplatz, Werte von %0:s bis %1:s sind möglich.</source>
        <translation>Time card location, values from %0:s to %1:s are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="35"/>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <location filename="../cards/model/MemoryCardProperties.cpp" line="17"/>
        <source>Word-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>Word card location, values from %0:d to %1:d are possible.</translation>
    </message>
</context>
<context>
    <name>MifareCard</name>
    <message>
        <location filename="../cards/model/MifareCard.cpp" line="11"/>
        <source>Abstrakter Fehler</source>
        <translation>Abstract error</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareCard.cpp" line="10"/>
        <source>Listenindex überschreitet das Maximum (%d)</source>
        <translation>List index exceeds the maximum (%d)</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareCard.cpp" line="12"/>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>MifareCardProperties</name>
    <message>
        <location filename="../cards/model/MifareCardProperties.cpp" line="10"/>
        <source>Kartenguthaben in Währungseinheiten.</source>
        <translation>Card credit in currency units.</translation>
    </message>
</context>
<context>
    <name>MifareDirectory</name>
    <message>
        <location filename="../cards/model/MifareDirectory.cpp" line="16"/>
        <source>DB%0:d: %1:s</source>
        <translation>DB%0:d: %1:s</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareDirectory.cpp" line="15"/>
        <source>General Purpose Byte</source>
        <translation>General Purpose Byte</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareDirectory.cpp" line="19"/>
        <source>Key A: 0x%0:s / Key B: 0x%1:s / %2:s</source>
        <translation>Key A: 0x%0:s / Key B: 0x%1:s / %2:s</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareDirectory.cpp" line="14"/>
        <source>Manufacturer Block</source>
        <translation>Manufacturer Block</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareDirectory.cpp" line="18"/>
        <source>Res: 0x%0:s</source>
        <translation>Res: 0x%0:s</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareDirectory.cpp" line="17"/>
        <source>ST: %0:s</source>
        <translation>ST: %0:s</translation>
    </message>
    <message>
        <location filename="../cards/model/MifareDirectory.cpp" line="13"/>
        <source>Sektor 0x%0:.2x / Block 0x%1:.2x</source>
        <translation>Sector 0x%0:.2x / block 0x%1:.2x</translation>
    </message>
</context>
<context>
    <name>NordivCard</name>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="35"/>
        <source>%0:s..%1:s</source>
        <translation>%0:s..%1:s</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="37"/>
        <source>10 Byte UID wird nicht unterstützt. Funktion %s verwenden!</source>
        <translation>A 10-byte UID is not supported. Use the function %s!</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="14"/>
        <source>Formatierdatum</source>
        <translation>Format date</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="33"/>
        <source>Formatierdatum (Jahr und Kalenderwoche)</source>
        <translation>Format date (year and calendar week)</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="29"/>
        <source>Formatierdatum (Jahr und Kalenderwoche), wird beim Formatieren gesetzt und kann nicht mehr verändert werden.</source>
        <translation>Format date (year and calendar week); set when the card is formatted and cannot be changed afterwards.</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="15"/>
        <source>Formatiergerät</source>
        <translation>Formatting device</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="34"/>
        <source>Formatierstation</source>
        <translation>Formatting station</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="13"/>
        <source>Kartennummer</source>
        <translation>Card number</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="12"/>
        <source>Kartentyp</source>
        <translation>Card type</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="21"/>
        <source>Kartentyp zur Identifikation der Kartenfunktion, wird beim Formatieren gesetzt und kann nicht mehr verändert werden.</source>
        <translation>Card type that identifies the card's function; set when the card is formatted and cannot be changed afterwards.</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="17"/>
        <source>Kartentyp zur Identifikation der Kartenfunktion, wird beim Formatieren gesetzt und kann nicht mehr verändert werden. Kann unter Umständen durch statische Ladungen gelöscht oder verändert werden.</source>
        <translation>Card type that identifies the card's function; set when the card is formatted and cannot be changed afterwards. Static charges may clear or change it.</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="16"/>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="25"/>
        <source>User zur Einschränkung der Verwendung der Karte, wird beim Formatieren gesetzt und kann nicht mehr verändert werden.</source>
        <translation>User that restricts the use of the card; set when the card is formatted and cannot be changed afterwards.</translation>
    </message>
    <message>
        <location filename="../cards/model/NordivCard.cpp" line="36"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>OKReaders</name>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="22"/>
        <source>Abbruch durch Benutzer!</source>
        <translation>Cancelled by the user!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="25"/>
        <source>Allgemeiner Fehler!</source>
        <translation>General error!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="18"/>
        <source>Backlight wurde nicht gesetzt!</source>
        <translation>The backlight was not set!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="17"/>
        <source>Display wurde nicht gesetzt!</source>
        <translation>The display was not set!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="15"/>
        <source>Falsche Adressierung bei K256-Karte!</source>
        <translation>Wrong addressing on a K256 card!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="19"/>
        <source>Falsche Checksumme in der Befehlssequenz!</source>
        <translation>Wrong checksum in the command sequence!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="23"/>
        <source>Falsche Karte in der Station!</source>
        <translation>Wrong card in the station!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="26"/>
        <source>Fehler %s bei Kommunikation mit Omnikey Cardman!</source>
        <translation>Error %s in the communication with the Omnikey Cardman!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="14"/>
        <source>Fehler bei PIN-Verify von MasterCard!</source>
        <translation>Error in the PIN verify of the master card!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="11"/>
        <source>Fehler bei PIN-Verify!</source>
        <translation>Error in the PIN verify!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="12"/>
        <source>Fehler beim Lesen / Schreiben der Karte!</source>
        <translation>Error reading / writing the card!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="20"/>
        <source>Fehler beim Lesen / Schreiben des internen Speichers (EEP)!</source>
        <translation>Error reading / writing the internal memory (EEP)!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKReaders.cpp" line="16"/>
        <source>Funktion %s ist nicht implementiert!</source>
        <translation>Function %s is not implemented!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="10"/>
        <source>Karte verkehrt eingesteckt oder verschmutzte Kontakte!</source>
        <translation>Card inserted the wrong way round or dirty contacts!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="13"/>
        <source>Kein PIN-Verify durchgeführt!</source>
        <translation>No PIN verify done!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="24"/>
        <source>Keine Karte in der Station!</source>
        <translation>No card in the station!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKReaders.cpp" line="15"/>
        <source>Ohne Kartenleser</source>
        <translation>Without card reader</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="21"/>
        <source>Unbekannter Befehl übertragen!</source>
        <translation>Unknown command sent!</translation>
    </message>
    <message>
        <location filename="../readers/omnikey/OKMessages.cpp" line="16"/>
        <source>Ungültige Zeit übertragen!</source>
        <translation>Invalid time sent!</translation>
    </message>
</context>
<context>
    <name>OperatorNo</name>
    <message>
        <location filename="../app/dialogs/OperatorNo.cpp" line="19"/>
        <source>Betreibernummer</source>
        <translation>Operator number</translation>
    </message>
    <message>
        <location filename="../app/dialogs/OperatorNo.cpp" line="20"/>
        <source>Funktion</source>
        <translation>Function</translation>
    </message>
    <message>
        <location filename="../app/dialogs/OperatorNo.cpp" line="22"/>
        <source>Ignorieren</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <location filename="../app/dialogs/OperatorNo.cpp" line="21"/>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location filename="../app/dialogs/OperatorNo.cpp" line="23"/>
        <source>Überschreiben mit</source>
        <translation>Overwrite with</translation>
    </message>
</context>
<context>
    <name>PointerAreaCard</name>
    <message>
        <location filename="../cards/families/PointerAreaCard.cpp" line="10"/>
        <source>Daten</source>
        <translation>Data</translation>
    </message>
    <message>
        <location filename="../cards/families/PointerAreaCard.cpp" line="9"/>
        <source>Karten-Header</source>
        <translation>Card header</translation>
    </message>
    <message>
        <location filename="../cards/families/PointerAreaCard.cpp" line="11"/>
        <source>Reserve</source>
        <translation>Reserve</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <location filename="../app/shell/Progress.cpp" line="13"/>
        <source>Datenbank wird überprüft...</source>
        <translation>Checking the database...</translation>
    </message>
    <message>
        <location filename="../app/shell/Progress.cpp" line="12"/>
        <source>Datenbank überprüfen</source>
        <translation>Check database</translation>
    </message>
</context>
<context>
    <name>QXAbout</name>
    <message>
        <location filename="../library/core/ui/QXAbout.cpp" line="22"/>
        <source>Info über %s</source>
        <translation>About %s</translation>
    </message>
</context>
<context>
    <name>QXAppGui</name>
    <message>
        <location filename="../library/core/ui/QXAppGui.cpp" line="28"/>
        <source>%s unterstützt nur eine Instanz pro Prozess!</source>
        <translation>%s supports only one instance per process!</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXAppGui.cpp" line="30"/>
        <source>Das Programm "%s" läuft bereits, reagiert aber nicht. Diese Instanz wird beendet.</source>
        <translation>The program "%s" is already running but does not respond. This instance ends.</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXAppGui.cpp" line="23"/>
        <source>Das Programm braucht eine grafische Sitzung: Weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt, etwa nach einer Anmeldung über ssh oder an der Konsole. Starten Sie es in Ihrer Desktop-Sitzung, oder ohne Bildschirm unter einem virtuellen (zum Beispiel mit "xvfb-run -a").</source>
        <translation>The program needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set, as after a login over ssh or on the console. Start it in your desktop session, or without a screen under a virtual one (for example with "xvfb-run -a").</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXAppGui.cpp" line="32"/>
        <source>Es wird nach verfügbaren Aktualisierungen gesucht. Dieser Vorgang dauert einige Sekunden...</source>
        <translation>Searching for available updates. This takes a few seconds...</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXAppGui.cpp" line="29"/>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>QXBinaryFile</name>
    <message>
        <location filename="../library/core/QXBinaryFile.cpp" line="20"/>
        <source>Das Datum der Datei "%s" kann nicht gesetzt werden.</source>
        <translation>The date of the file "%s" cannot be set.</translation>
    </message>
    <message>
        <location filename="../library/core/QXBinaryFile.cpp" line="23"/>
        <source>Die Datei "%0:s" kann nicht erstellt werden: %1:s</source>
        <translation>The file "%0:s" cannot be created: %1:s</translation>
    </message>
    <message>
        <location filename="../library/core/QXBinaryFile.cpp" line="24"/>
        <source>Die Datei "%0:s" kann nicht geschrieben werden: %1:s</source>
        <translation>The file "%0:s" cannot be written: %1:s</translation>
    </message>
    <message>
        <location filename="../library/core/QXBinaryFile.cpp" line="21"/>
        <source>Die Daten können nicht geschrieben werden: %s</source>
        <translation>The data cannot be written: %s</translation>
    </message>
    <message>
        <location filename="../library/core/QXBinaryFile.cpp" line="19"/>
        <source>Die gespeicherte Binärdatei ist beschädigt.</source>
        <translation>The stored binary file is damaged.</translation>
    </message>
    <message>
        <location filename="../library/core/QXBinaryFile.cpp" line="22"/>
        <source>Die gespeicherten Daten ergeben nur %0:d von %1:d Bytes.</source>
        <translation>The stored data give only %0:d of %1:d bytes.</translation>
    </message>
</context>
<context>
    <name>QXBits</name>
    <message>
        <location filename="../library/core/QXBits.cpp" line="11"/>
        <source>'$%1' ist kein gültiger Integerwert</source>
        <translation>'$%1' is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>QXCardDefs</name>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="26"/>
        <source>Aufstellerkarte</source>
        <translation>Operator card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="38"/>
        <source>Cash Collector Card</source>
        <translation>Cash Collector Card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="32"/>
        <source>Codekarte (Transaktionskarte)</source>
        <translation>Code card (transaction card)</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="36"/>
        <source>Collector Card</source>
        <translation>Collector Card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="29"/>
        <source>Daten- / Verwaltungskarte</source>
        <translation>Data / administration card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="44"/>
        <source>Datenkarte</source>
        <translation>Data card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="31"/>
        <source>Generalschlüsselkarte</source>
        <translation>Master key card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="16"/>
        <source>ID-Karte</source>
        <translation>ID card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="30"/>
        <source>Init-Card</source>
        <translation>Init card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="43"/>
        <source>Keykarte</source>
        <translation>Key card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="22"/>
        <source>Lademodus</source>
        <translation>Load mode</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="13"/>
        <source>Leere Karte</source>
        <translation>Empty card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="42"/>
        <source>Masterkarte</source>
        <translation>Master card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="41"/>
        <source>Multiwash-Card Spirit</source>
        <translation>Multiwash card Spirit</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="39"/>
        <source>Parameter Card</source>
        <translation>Parameter Card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="23"/>
        <source>Parameterkarte</source>
        <translation>Parameter card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="25"/>
        <source>Parametrierung</source>
        <translation>Parameter setting</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="40"/>
        <source>Programmkarte</source>
        <translation>Program card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="18"/>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="19"/>
        <source>Service Testprogramm</source>
        <translation>Service test program</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="20"/>
        <source>Service X1</source>
        <translation>Service X1</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="21"/>
        <source>Service X2</source>
        <translation>Service X2</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="28"/>
        <source>Tastenverwaltungskarte</source>
        <translation>Key administration card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="37"/>
        <source>Time Collector Card</source>
        <translation>Time Collector Card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="14"/>
        <source>Unbekannte Karte</source>
        <translation>Unknown card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="50"/>
        <source>User 0 / KVL</source>
        <translation>User 0 / KVL</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="51"/>
        <source>User 1 / Schulthess</source>
        <translation>User 1 / Schulthess</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="60"/>
        <source>User 10 / Kärcher</source>
        <translation>User 10 / Kärcher</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="61"/>
        <source>User 11 / Saeco</source>
        <translation>User 11 / Saeco</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="62"/>
        <source>User 12 / Schlüsselsatz 12</source>
        <translation>User 12 / Key set 12</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="63"/>
        <source>User 14 / Schlüsselsatz 14</source>
        <translation>User 14 / Key set 14</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="64"/>
        <source>User 15 / Schlüsselsätze 15</source>
        <translation>User 15 / Key sets 15</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="65"/>
        <source>User 16 / Schlüsselsätze 16</source>
        <translation>User 16 / Key sets 16</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="66"/>
        <source>User 17 / Schlüsselsatz 17</source>
        <translation>User 17 / Key set 17</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="67"/>
        <source>User 18 / Fahrschule</source>
        <translation>User 18 / Driving school</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="52"/>
        <source>User 2 / Maltoren-Nordiv</source>
        <translation>User 2 / Maltoren-Nordiv</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="68"/>
        <source>User 256 / Mettler Toledo</source>
        <translation>User 256 / Mettler Toledo</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="69"/>
        <source>User 257 / Schlüsselsatz 257</source>
        <translation>User 257 / Key set 257</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="70"/>
        <source>User 258 / Schlüsselsatz 258</source>
        <translation>User 258 / Key set 258</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="71"/>
        <source>User 259 / Schlüsselsatz 259</source>
        <translation>User 259 / Key set 259</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="72"/>
        <source>User 260 / Schlüsselsatz 260</source>
        <translation>User 260 / Key set 260</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="73"/>
        <source>User 261 / Schlüsselsatz 261</source>
        <translation>User 261 / Key set 261</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="74"/>
        <source>User 266 / Schlüsselsatz 266</source>
        <translation>User 266 / Key set 266</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="53"/>
        <source>User 3 / Schlüsselsatz 3</source>
        <translation>User 3 / Key set 3</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="54"/>
        <source>User 4 / V-Zug</source>
        <translation>User 4 / V-Zug</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="55"/>
        <source>User 5 / Talvero</source>
        <translation>User 5 / Talvero</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="56"/>
        <source>User 6 / Schlüsselsatz 6</source>
        <translation>User 6 / Key set 6</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="57"/>
        <source>User 7 / Miele</source>
        <translation>User 7 / Miele</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="58"/>
        <source>User 8 / Schlüsselsatz 8</source>
        <translation>User 8 / Key set 8</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="59"/>
        <source>User 9 / Schlüsselsatz 9</source>
        <translation>User 9 / Key set 9</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="24"/>
        <source>User Transfer</source>
        <translation>User Transfer</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="49"/>
        <source>User X / Allgemein</source>
        <translation>User X / General</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="27"/>
        <source>Verwaltungskarte</source>
        <translation>Administration card</translation>
    </message>
    <message>
        <location filename="../library/core/QXResourceString.h" line="27"/>
        <source>Wertkarte</source>
        <translation>Value card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="35"/>
        <source>Zeiterfassung</source>
        <translation>Time recording</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="34"/>
        <source>Zeiterfassung neu</source>
        <translation>Time recording new</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="33"/>
        <source>Zutrittskarte</source>
        <translation>Access card</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="17"/>
        <source>Zählerstand</source>
        <translation>Meter reading</translation>
    </message>
    <message>
        <location filename="../cards/model/QXCardDefs.cpp" line="48"/>
        <source>nicht formatiert</source>
        <translation>not formatted</translation>
    </message>
</context>
<context>
    <name>QXCardManager</name>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="43"/>
        <source>%s (%d / %d)</source>
        <translation>%s (%d / %d)</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="51"/>
        <source>Abbruch durch den Benutzer!</source>
        <translation>Cancelled by the user!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="47"/>
        <source>Auf der Karte sind nur noch %d von %d PSC-Versuchen frei. Der PSC wird nicht vorgelegt, damit die Karte nicht gesperrt wird. Die Karte wurde nicht beschrieben und muss vom Service des Herstellers geprüft werden.</source>
        <translation>Only %d of %d PSC attempts are left on the card. The PSC is not presented, so that the card is not locked. The card was not written and must be checked by the manufacturer's service.</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="44"/>
        <source>Der Fehlerzähler der Karte kann nicht gelesen werden. Der PSC wird nicht vorgelegt, damit die Karte nicht gesperrt wird. Die Karte wurde nicht beschrieben.</source>
        <translation>The card's error counter cannot be read. The PSC is not presented, so that the card is not locked. The card was not written.</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="36"/>
        <source>Die Karte wird unwiederruflich überschrieben. Soll der Vorgang abgebrochen werden?</source>
        <translation>The card will be overwritten for good. Cancel the operation?</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="38"/>
        <source>Die Karte wurde formatiert und kann jetzt verwendet werden!</source>
        <translation>The card was formatted and can be used now!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="52"/>
        <source>Die Karte wurde während des Vorgangs entfernt oder gewechselt.</source>
        <translation>The card was removed or changed during the operation.</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="40"/>
        <source>Fehler beim Formatieren der Karte: %s</source>
        <translation>Error formatting the card: %s</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="28"/>
        <source>Fehler beim Lesen der Karte!</source>
        <translation>Error reading the card!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="33"/>
        <source>Fehler beim Schreiben der Karte!</source>
        <translation>Error writing the card!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="34"/>
        <source>Fehler beim Ändern des PSC!</source>
        <translation>Error changing the PSC!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="54"/>
        <source>Im Kartenleser steckt nicht die Karte, die gelesen wurde. Die Karte wurde nicht beschrieben; bitte die Karte neu lesen.</source>
        <translation>The card in the reader is not the card that was read. The card was not written; please read the card again.</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="18"/>
        <source>Karte aus dem Kartenleser entfernen und mit OK bestätigen.</source>
        <translation>Remove the card from the card reader and confirm with OK.</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="17"/>
        <source>Karte in den Kartenleser einfügen und mit OK bestätigen.</source>
        <translation>Insert the card into the card reader and confirm with OK.</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="15"/>
        <source>Karte wird gelesen, bitte warten...</source>
        <translation>Reading card, please wait...</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="16"/>
        <source>Karte wird geschrieben, bitte warten...</source>
        <translation>Writing card, please wait...</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="42"/>
        <source>Kartenbereich wurde gelöscht!</source>
        <translation>The card area was cleared!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="20"/>
        <source>Kartenklasse "%s" ist nicht erlaubt!</source>
        <translation>Card class "%s" is not allowed!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="19"/>
        <source>Kartenklasse wurde nicht angegeben!</source>
        <translation>No card class was given!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="23"/>
        <source>Kartentyp "%0:s" ist für die Kartenklasse "%1:s" nicht zulässig!</source>
        <translation>Card type "%0:s" is not allowed for the card class "%1:s"!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="21"/>
        <source>Kartentyp "%s" ist nicht vollständig implementiert!</source>
        <translation>Card type "%s" is not fully implemented!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="26"/>
        <source>Kartentyp entspricht nicht der Werkseinstellung!</source>
        <translation>The card type differs from the factory setting!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="14"/>
        <source>Kein Kartenleser gefunden!</source>
        <translation>No card reader found!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="31"/>
        <source>Main Memory entspricht nicht der Werkseinstellung (%d)!</source>
        <translation>The main memory differs from the factory setting (%d)!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="25"/>
        <source>PSC entspricht nicht der Werkseinstellung!</source>
        <translation>The PSC differs from the factory setting!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="29"/>
        <source>Protection Memory entspricht nicht der Werkseinstellung!</source>
        <translation>The protection memory differs from the factory setting!</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="41"/>
        <source>Soll der ausgewählte Bereich überschrieben werden?</source>
        <translation>Overwrite the selected area?</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="35"/>
        <source>Soll die Karte als "%s" formatiert werden?</source>
        <translation>Format the card as "%s"?</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXCardManager.cpp" line="27"/>
        <source>User entspricht nicht der Werkseinstellung!</source>
        <translation>The user differs from the factory setting!</translation>
    </message>
</context>
<context>
    <name>QXClasses</name>
    <message>
        <location filename="../library/core/QXClassInfo.h" line="33"/>
        <source>Die Klasse %0:s ist nicht registriert</source>
        <translation>The class %0:s is not registered</translation>
    </message>
    <message>
        <location filename="../library/core/QXClassInfo.cpp" line="10"/>
        <source>Die Klasse %0:s ist nicht von %1:s abgeleitet</source>
        <translation>The class %0:s is not derived from %1:s</translation>
    </message>
    <message>
        <location filename="../library/core/QXErrors.cpp" line="38"/>
        <source>Ein unbekannter Fehler ist in QXDCL aufgetreten!</source>
        <translation>An unknown error occurred in QXDCL!</translation>
    </message>
    <message>
        <location filename="../library/core/QXErrors.cpp" line="37"/>
        <source>Ein unbekannter Fehler ist in QXRTL aufgetreten!</source>
        <translation>An unknown error occurred in QXRTL!</translation>
    </message>
    <message>
        <location filename="../library/core/QXErrors.cpp" line="36"/>
        <source>Funktion wurde erfolgreich ausgeführt!</source>
        <translation>The function was carried out successfully!</translation>
    </message>
    <message>
        <location filename="../library/core/QXClassInfo.h" line="34"/>
        <source>Von der Klasse %0:s kann kein Objekt erzeugt werden</source>
        <translation>No object of the class %0:s can be created</translation>
    </message>
</context>
<context>
    <name>QXCmdLine</name>
    <message>
        <location filename="../library/core/QXCmdLine.cpp" line="13"/>
        <source>%0:s Version %1:s
%2:s

Syntax: %3:s [Optionen]
%4:s

Weitere Informationen zu einer Option mit %3:s /?:[Option]</source>
        <translation>%0:s version %1:s
%2:s

Syntax: %3:s [options]
%4:s

More about an option with %3:s /?:[option]</translation>
    </message>
    <message>
        <location filename="../library/core/QXCmdLine.cpp" line="19"/>
        <source>Aktiviert die Protokollierung</source>
        <translation>Turns logging on</translation>
    </message>
    <message>
        <location filename="../library/core/QXCmdLine.cpp" line="16"/>
        <source>Hilfe über Befehlszeilenparameter</source>
        <translation>Help on the command-line parameters</translation>
    </message>
    <message>
        <location filename="../library/core/QXCmdLine.cpp" line="17"/>
        <source>Hilfe über Befehlszeilenparameter "%0:s"</source>
        <translation>Help on the command-line parameter "%0:s"</translation>
    </message>
    <message>
        <location filename="../library/core/QXCmdLine.cpp" line="18"/>
        <source>Protokollierung</source>
        <translation>Logging</translation>
    </message>
</context>
<context>
    <name>QXCrashDialog</name>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="40"/>
        <source>&amp;Beenden</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="42"/>
        <source>&amp;Details</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="41"/>
        <source>&amp;Neustart</source>
        <translation>&amp;Restart</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="38"/>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="39"/>
        <source>CPU Informationen</source>
        <translation>CPU information</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="34"/>
        <source>Call Stack</source>
        <translation>Call Stack</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="35"/>
        <source>Call Stack Informationen</source>
        <translation>Call stack information</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="47"/>
        <source>Die Nachricht konnte nicht vollständig übermittelt werden!</source>
        <translation>The message could not be sent completely!</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="46"/>
        <source>Die Nachricht wurde erfolgreich versandt.</source>
        <translation>The message was sent.</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="28"/>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="43"/>
        <source>Fehler als Email &amp;senden</source>
        <translation>&amp;Send the error by e-mail</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="45"/>
        <source>Gehe zur Support-Seite</source>
        <translation>Go to the support page</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="32"/>
        <source>Generell</source>
        <translation>General</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="33"/>
        <source>Generelle Informationen</source>
        <translation>General information</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="44"/>
        <source>In die Zwischenablage &amp;kopieren</source>
        <translation>&amp;Copy to the clipboard</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="27"/>
        <source>Informationen</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="37"/>
        <source>Modul Informationen</source>
        <translation>Module information</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="36"/>
        <source>Module</source>
        <translation>Modules</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXCrashDialog.cpp" line="29"/>
        <source>Während der Programmausführung ist ein Fehler aufgetreten.&#13;
Bitte lesen Sie für weitere Einzelheiten die folgenden Informationen.</source>
        <translation>An error occurred while the program was running.&#13;
Please read the following information for details.</translation>
    </message>
</context>
<context>
    <name>QXCrashReport</name>
    <message>
        <location filename="../library/core/QXCrashReport.cpp" line="34"/>
        <source>%s@</source>
        <translation>%s@</translation>
    </message>
    <message>
        <location filename="../library/core/QXCrashReport.cpp" line="35"/>
        <source>Fehlerbericht von %s</source>
        <translation>Error report from %s</translation>
    </message>
    <message>
        <location filename="../library/core/QXCrashReport.cpp" line="36"/>
        <source>In der Applikation %s wurde ein Fehler aufgezeichnet (siehe Anhang).</source>
        <translation>An error was recorded in the application %s (see attachment).</translation>
    </message>
    <message>
        <location filename="../library/core/QXCrashReport.cpp" line="37"/>
        <source>appname=%0:s&amp;subject=%1:s&amp;msg=%2:s</source>
        <translation>appname=%0:s&amp;subject=%1:s&amp;msg=%2:s</translation>
    </message>
</context>
<context>
    <name>QXCurrency</name>
    <message>
        <location filename="../library/core/QXCurrency.cpp" line="10"/>
        <source>'%1' ist kein gültiger Währungsbetrag</source>
        <translation>'%1' is not a valid amount of money</translation>
    </message>
</context>
<context>
    <name>QXDB</name>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="25"/>
        <source>Befehlstimeout</source>
        <translation>Command time-out</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="18"/>
        <source>Benutzername</source>
        <translation>User name</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="21"/>
        <source>Das Passwort für den Zugriff auf die Datenbank.</source>
        <translation>The password for access to the database.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="28"/>
        <source>Dateiname</source>
        <translation>File name</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="34"/>
        <source>Datenbank</source>
        <translation>Database</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="19"/>
        <source>Der Benutzername für den Zugriff auf die Datenbank.</source>
        <translation>The user name for access to the database.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="29"/>
        <source>Der Dateiname der Datenbank.</source>
        <translation>The database's file name.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="35"/>
        <source>Der Name der Datenbank auf dem Server.</source>
        <translation>The name of the database on the server.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="31"/>
        <source>Der Name oder die Adresse des Datenbankservers.</source>
        <translation>The name or address of the database server.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="33"/>
        <source>Der Port des Datenbankservers.</source>
        <translation>The port of the database server.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="36"/>
        <source>Die Verbindung zur Datenbank konnte nicht hergestellt werden.</source>
        <translation>The connection to the database could not be made.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="26"/>
        <source>Die maximale Wartezeit in Sekunden zur Ausführung eines Befehles in der Datenbank.</source>
        <translation>The longest time in seconds to wait for a command in the database.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="23"/>
        <source>Die maximale Wartezeit in Sekunden zur Herstellung der Verbindung zur Datenbank.</source>
        <translation>The longest time in seconds to wait for the connection to the database.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="20"/>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="32"/>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="37"/>
        <source>SQLite-Datenbank (*.db)|*.db|Alle Dateien (*.*)|*.*</source>
        <translation>SQLite database (*.db)|*.db|All files (*.*)|*.*</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="30"/>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBSettings.cpp" line="22"/>
        <source>Verbindungstimeout</source>
        <translation>Connection time-out</translation>
    </message>
</context>
<context>
    <name>QXDBFailure</name>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="16"/>
        <source>Auf die %s konnte nicht zugegriffen werden. Wenden Sie sich an den Administrator, falls der Fehler wieder auftritt.</source>
        <translation>The %s could not be accessed. Contact your administrator if the error occurs again.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="68"/>
        <source>Besitzer "%0:s", Gruppe "%1:s", Rechte %2:s.</source>
        <translation>Owner "%0:s", group "%1:s", permissions %2:s.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="71"/>
        <source>Bitten Sie den Administrator, Ihnen Zugang zu geben.</source>
        <translation>Ask the administrator to give you access.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="45"/>
        <source>Der Arbeitsspeicher des Datenbankservers reicht nicht aus.</source>
        <translation>The database server is out of memory.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="44"/>
        <source>Der Arbeitsspeicher reicht nicht aus.</source>
        <translation>There is not enough memory.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="42"/>
        <source>Der Datenbankserver kann seine Dateien nicht lesen oder schreiben.</source>
        <translation>The database server cannot read or write its files.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="47"/>
        <source>Der Datenbankserver nimmt keine weiteren Verbindungen an. Versuchen Sie es später wieder.</source>
        <translation>The database server accepts no further connections. Try again later.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="38"/>
        <source>Der Datenträger des Datenbankservers ist voll.</source>
        <translation>The disk of the database server is full.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="35"/>
        <source>Der Datenträger des Ordners "%s" ist voll. Schaffen Sie dort Platz und starten Sie das Programm erneut.</source>
        <translation>The disk of the folder "%s" is full. Free some space there and start the program again.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="58"/>
        <source>Der Ordner "%s" darf von Ihnen nicht geöffnet werden.</source>
        <translation>You may not open the folder "%s".</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="23"/>
        <source>Der Ordner "%s" existiert nicht.</source>
        <translation>The folder "%s" does not exist.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="25"/>
        <source>Der Ordner "%s" ist schreibgeschützt.</source>
        <translation>The folder "%s" is read-only.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="72"/>
        <source>Die Datei "%0:s" (Besitzer "%1:s", Gruppe "%2:s", Rechte %3:s) darf von der Gruppe "%4:s" ihres Ordners nicht geschrieben werden: Die anderen Mitglieder der Gruppe können sie nicht verwenden. So wird es behoben (als Benutzer "%1:s" oder als Administrator): %5:s</source>
        <translation>The file "%0:s" (owner "%1:s", group "%2:s", permissions %3:s) may not be written by the group "%4:s" of its folder: the other members of the group cannot use it. To mend it (as the user "%1:s" or as the administrator): %5:s</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="28"/>
        <source>Die Datei "%s" ist beschädigt. Stellen Sie die Datenbank aus der letzten Datensicherung wieder her.</source>
        <translation>The file "%s" is damaged. Restore the database from the latest backup.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="24"/>
        <source>Die Datei "%s" ist schreibgeschützt.</source>
        <translation>The file "%s" is read-only.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="39"/>
        <source>Die Datei "%s" kann nicht gelesen oder geschrieben werden: Der Datenträger oder das Netzlaufwerk meldet einen Fehler.</source>
        <translation>The file "%s" cannot be read or written: the disk or the network drive reports an error.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="26"/>
        <source>Die Datei "%s" kann nicht geschrieben werden.</source>
        <translation>The file "%s" cannot be written.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="27"/>
        <source>Die Datei ist keine Datenbank dieses Programms.</source>
        <translation>The file is not a database of this program.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="31"/>
        <source>Die Datenbank auf dem Server ist beschädigt. Stellen Sie sie aus der letzten Datensicherung wieder her.</source>
        <translation>The database on the server is damaged. Restore it from the latest backup.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="22"/>
        <source>Die Datenbank darf nicht geschrieben werden.</source>
        <translation>The database may not be written.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="20"/>
        <source>Die Datenbank ist durch einen anderen Arbeitsplatz oder ein anderes Programm gesperrt.</source>
        <translation>The database is locked by another workstation or another program.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="50"/>
        <source>Die Verbindung zum Datenbankserver ist unterbrochen.</source>
        <translation>The connection to the database server is interrupted.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="51"/>
        <source>Die Verbindung zum Datenbankserver kann nicht hergestellt werden. Prüfen Sie Server, Datenbank, Benutzername und Passwort in den Einstellungen.</source>
        <translation>The connection to the database server cannot be established. Check the server, database, user name and password in the settings.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="54"/>
        <source>Meldung des Servers: %s</source>
        <translation>Message of the server: %s</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="69"/>
        <source>So wird es behoben (als Benutzer "%0:s" oder als Administrator): %1:s</source>
        <translation>To mend it (as the user "%0:s" or as the administrator): %1:s</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="59"/>
        <source>Zugang haben dort nur Mitglieder der Gruppe "%0:s", und Sie gehören ihr nicht an: Bitten Sie den Administrator, Sie in diese Gruppe aufzunehmen (usermod -a -G %0:s %1:s); das wirkt ab Ihrer nächsten Anmeldung.</source>
        <translation>Only members of the group "%0:s" have access there, and you are not one of them: ask the administrator to add you to this group (usermod -a -G %0:s %1:s); it takes effect from your next login.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBFailure.cpp" line="64"/>
        <source>Zugang haben dort nur Mitglieder der Gruppe "%s". Sie sind Mitglied, aber Ihre Sitzung begann vor der Aufnahme in die Gruppe: Melden Sie sich ab und wieder an, damit die Mitgliedschaft wirkt.</source>
        <translation>Only members of the group "%s" have access there. You are a member, but your session began before you were added to the group: log out and in again for the membership to take effect.</translation>
    </message>
</context>
<context>
    <name>QXDBTables</name>
    <message>
        <location filename="../library/database/QXDBTables.h" line="25"/>
        <source>Bei der Aktualisierung der Tabelle %s ist ein Fehler aufgetreten!</source>
        <translation>An error occurred while updating the table %s!</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBTables.cpp" line="20"/>
        <source>Beim Erstellen der Tabelle %s ist ein Fehler aufgetreten!</source>
        <translation>An error occurred while creating the table %s!</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBTables.cpp" line="21"/>
        <source>Der Datenbankbefehl ist fehlgeschlagen.</source>
        <translation>The database command failed.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBTables.cpp" line="22"/>
        <source>Die Datenbankdatei ist beschädigt.</source>
        <translation>The database file is damaged.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBTables.h" line="23"/>
        <source>Die Tabelle %s hat keine Spalte %s.</source>
        <translation>The table %s has no column %s.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBTables.cpp" line="23"/>
        <source>Die Tabelle %s hat keinen Schlüssel.</source>
        <translation>The table %s has no key.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDBTables.cpp" line="24"/>
        <source>Die Tabelle %s hat keinen neuen Schlüssel geliefert.</source>
        <translation>The table %s returned no new key.</translation>
    </message>
</context>
<context>
    <name>QXDamagedFiles</name>
    <message>
        <location filename="../library/core/QXDamagedFiles.cpp" line="9"/>
        <source>Die Einstellungsdatei "%0:s" ist beschädigt; was nicht gelesen werden konnte, wird übergangen. Die beschädigte Datei ist als "%1:s" aufbewahrt.</source>
        <translation>The settings file "%0:s" is damaged; what could not be read is skipped. The damaged file is kept as "%1:s".</translation>
    </message>
    <message>
        <location filename="../library/core/QXDamagedFiles.cpp" line="12"/>
        <source>Die Einstellungsdatei "%0:s" ist beschädigt; was nicht gelesen werden konnte, wird übergangen. Eine Kopie der beschädigten Datei konnte nicht angelegt werden.</source>
        <translation>The settings file "%0:s" is damaged; what could not be read is skipped. A copy of the damaged file could not be made.</translation>
    </message>
</context>
<context>
    <name>QXDataSet</name>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="26"/>
        <source>Die Datenbank muss reorganisiert oder neu erstellt werden. Sind bereits Daten vorhanden, wird dringend empfohlen, davor eine Datensicherung anzulegen. Folgende Daten werden reorganisiert:

%s

Wollen Sie fortfahren?</source>
        <translation>The database must be reorganised or created anew. If it already holds data, make a backup first. These data are reorganised:

%s

Do you want to continue?</translation>
    </message>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="22"/>
        <source>Die Tabelle %s hat keine Zeile zum Bearbeiten.</source>
        <translation>The table %s has no row to edit.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="19"/>
        <source>Die Tabelle %s ist nicht geöffnet.</source>
        <translation>The table %s is not open.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="21"/>
        <source>Die Tabelle %s wird nicht bearbeitet.</source>
        <translation>The table %s is not being edited.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="24"/>
        <source>Die Zeile der Tabelle %s wurde nicht gefunden.</source>
        <translation>The row of the table %s was not found.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="23"/>
        <source>Die neue Zeile der Tabelle %s wurde nicht gefunden.</source>
        <translation>The new row of the table %s was not found.</translation>
    </message>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="20"/>
        <source>Fehler beim Öffnen des SQL-DataSets "%0:s" auf Verbindung "%1:s"!</source>
        <translation>Error opening the table "%0:s" on the connection "%1:s"!</translation>
    </message>
    <message>
        <location filename="../library/database/QXDataSet.cpp" line="25"/>
        <source>Tabelle %s existiert nicht!</source>
        <translation>Table %s does not exist!</translation>
    </message>
</context>
<context>
    <name>QXDialogs</name>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="25"/>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="28"/>
        <source>&amp;Alle</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="31"/>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="27"/>
        <source>&amp;Ignorieren</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="21"/>
        <source>&amp;Ja</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="22"/>
        <source>&amp;Nein</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="26"/>
        <source>&amp;Wiederholen</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="24"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="19"/>
        <source>Bestätigung</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="18"/>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="20"/>
        <source>Informationen</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="30"/>
        <source>Ja für a&amp;lle</source>
        <translation>Yes to a&amp;ll</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="29"/>
        <source>N&amp;ein für alle</source>
        <translation>N&amp;o to all</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="23"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../library/core/ui/QXDialogsEx.cpp" line="17"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>QXExceptions</name>
    <message>
        <location filename="../library/core/QXExceptions.h" line="34"/>
        <source>Fehler bei Bereichsprüfung</source>
        <translation>Range check error</translation>
    </message>
</context>
<context>
    <name>QXFolders</name>
    <message>
        <location filename="../library/core/QXFolders.cpp" line="18"/>
        <source>Das Verzeichnis "%s" kann nicht erstellt werden!</source>
        <translation>The folder "%s" cannot be created!</translation>
    </message>
</context>
<context>
    <name>QXIniFile</name>
    <message>
        <location filename="../library/settings/QXIniFile.cpp" line="26"/>
        <source>Die Datei "%0:s" kann nicht geschrieben werden: %1:s.</source>
        <translation>The file "%0:s" cannot be written: %1:s.</translation>
    </message>
    <message>
        <location filename="../library/settings/QXIniFile.cpp" line="27"/>
        <source>Die Datei "%s" ist von einem anderen Programm gesperrt.</source>
        <translation>The file "%s" is locked by another program.</translation>
    </message>
    <message>
        <location filename="../library/settings/QXIniFile.cpp" line="29"/>
        <source>Ein Wert mit Zeilenumbruch kann nicht in "%s" gespeichert werden.</source>
        <translation>A value with a line break cannot be saved in "%s".</translation>
    </message>
    <message>
        <location filename="../library/settings/QXIniFile.cpp" line="28"/>
        <source>Ungültiger Name in einer INI-Datei: "%s"</source>
        <translation>Invalid name in an INI file: "%s"</translation>
    </message>
</context>
<context>
    <name>QXLocalization</name>
    <message>
        <location filename="../library/core/QXLocalization.cpp" line="31"/>
        <source>Abkürzung</source>
        <translation>Abbreviation</translation>
    </message>
    <message>
        <location filename="../library/core/QXLocalization.cpp" line="28"/>
        <source>Die Datei "%s" konnte nicht gelöscht werden. Um Fehler in der Übersetzung zu vermeiden, löschen Sie diese Datei manuell!</source>
        <translation>The file "%s" could not be deleted. To avoid errors in the translation, delete this file by hand!</translation>
    </message>
    <message>
        <location filename="../library/core/QXLocalization.cpp" line="34"/>
        <source>Die Sprachdatei "%s" konnte nicht geladen werden.</source>
        <translation>The language file "%s" could not be loaded.</translation>
    </message>
    <message>
        <location filename="../library/core/QXLocalization.cpp" line="33"/>
        <source>Die Sprache "%s" ist nicht vorhanden.</source>
        <translation>The language "%s" is not available.</translation>
    </message>
    <message>
        <location filename="../library/core/QXLocalization.cpp" line="32"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>QXRegistry</name>
    <message>
        <location filename="../library/core/QXRegistry.cpp" line="13"/>
        <source>Der Schlüssel %0:s%1:s kann nicht geöffnet werden.</source>
        <translation>The key %0:s%1:s cannot be opened.</translation>
    </message>
</context>
<context>
    <name>QXSPSmartCardReader</name>
    <message>
        <location filename="../cards/manager/QXSPSmartCardReader.cpp" line="9"/>
        <source>Der gewählte Kartenleser wird in der Applikation verwendet.</source>
        <translation>The card reader chosen is used in the application.</translation>
    </message>
    <message>
        <location filename="../cards/manager/QXSPSmartCardReader.cpp" line="8"/>
        <source>Kartenleser</source>
        <translation>Card reader</translation>
    </message>
</context>
<context>
    <name>QXSettings</name>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="18"/>
        <source>Auf dieser Ebene werden keine Eigenschaften unterstützt!</source>
        <translation>No properties are supported on this level!</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="15"/>
        <source>Auf dieser Ebene werden nur Einstellungen der Klasse "%0:s" unterstützt! Die zu registrierende Klasse ist "%1:s".</source>
        <translation>Only settings of the class "%0:s" are supported on this level! The class to be registered is "%1:s".</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="12"/>
        <source>CreateProperties ist in Klasse "%s" nicht definiert!</source>
        <translation>CreateProperties is not defined in class "%s"!</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="23"/>
        <source>Datenbank</source>
        <translation>Database</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="20"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsList.cpp" line="7"/>
        <source>Eintrag %d</source>
        <translation>Entry %d</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="14"/>
        <source>Komponente mit der Bezeichnung %s existiert bereits</source>
        <translation>A component named %s exists already</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="22"/>
        <source>Nummer</source>
        <translation>Number</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettings.cpp" line="21"/>
        <source>Programm-Einstellungen</source>
        <translation>Program settings</translation>
    </message>
</context>
<context>
    <name>QXSettingsDestinations</name>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="11"/>
        <source>Aktueller Benutzer</source>
        <translation>Current user</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="30"/>
        <source>Aktueller Benutzer (Lokal)</source>
        <translation>Current user (local)</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="27"/>
        <source>Aktueller Benutzer (Roaming)</source>
        <translation>Current user (roaming)</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="20"/>
        <source>Aktueller Computer</source>
        <translation>Current computer</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="24"/>
        <source>Datenbanken</source>
        <translation>Databases</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="34"/>
        <source>Einstellungen des Computers gespeichert im gemeinsamen Profil</source>
        <translation>Settings of the computer stored in the common profile</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="21"/>
        <source>Einstellungen des Computers gespeichert in der Registrierungsdatenbank (HKEY_LOCAL_MACHINE)</source>
        <translation>Settings of the computer stored in the registry (HKEY_LOCAL_MACHINE)</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="25"/>
        <source>Einstellungen des Zugriffs auf die Datenbanken für den aktuellen Benutzer</source>
        <translation>Settings of the access to the databases for the current user</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="28"/>
        <source>Einstellungen des aktuellen Benutzers gespeichert im Roaming-Profil</source>
        <translation>Settings of the current user stored in the roaming profile</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="31"/>
        <source>Einstellungen des aktuellen Benutzers gespeichert im lokalen Profil</source>
        <translation>Settings of the current user stored in the local profile</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="12"/>
        <source>Einstellungen des aktuellen Benutzers gespeichert in der Registrierungsdatenbank (HKEY_CURRENT_USER)</source>
        <translation>Settings of the current user stored in the registry (HKEY_CURRENT_USER)</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="16"/>
        <source>Einstellungen für neue Benutzer, welcbe die Applikation zum ersten Mal verwenden, gespeichert in der Registrierungsdatenbank (HKEY_USERS\.DEFAULT)</source>
        <translation>Settings for new users who use the application for the first time, stored in the registry (HKEY_USERS\.DEFAULT)</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsDestinations.cpp" line="15"/>
        <source>Neue Benutzer</source>
        <translation>New users</translation>
    </message>
</context>
<context>
    <name>QXSettingsEditor</name>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditor.cpp" line="19"/>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditor.cpp" line="18"/>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="22"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="20"/>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="29"/>
        <source>Bitte wenden Sie sich an den Support.</source>
        <translation>Please contact support.</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="27"/>
        <source>Bitte wenden Sie sich an den Support: %s</source>
        <translation>Please contact support: %s</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="24"/>
        <source>Datei auswählen</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="28"/>
        <source>Der Wert muss zwischen %d und %d liegen.</source>
        <translation>The value must lie between %d and %d.</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="25"/>
        <source>Die Klasse für die Bearbeitung von Eigenschaft "%s" ist nicht definiert.</source>
        <translation>The class for editing the property "%s" is not defined.</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditor.cpp" line="17"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="20"/>
        <source>Eintrag hinzufügen</source>
        <translation>Add entry</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="24"/>
        <source>Eintrag kopieren</source>
        <translation>Copy entry</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="22"/>
        <source>Eintrag löschen</source>
        <translation>Delete entry</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="19"/>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="23"/>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="21"/>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="23"/>
        <source>Ordner auswählen</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="25"/>
        <source>Soll der Eintrag "%s" wirklich gelöscht werden?</source>
        <translation>Do you really want to delete the entry "%s"?</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsFrames.cpp" line="26"/>
        <source>als Voreinstellung für alle Benutzer speichern</source>
        <translation>save as the default for all users</translation>
    </message>
    <message>
        <location filename="../library/settings/ui/QXSettingsEditFrames.cpp" line="21"/>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>QXSettingsProperties</name>
    <message>
        <location filename="../library/settings/QXSettingsProperties.cpp" line="24"/>
        <source>%0:s ist nicht von %1:s abgeleitet!</source>
        <translation>%0:s is not derived from %1:s!</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsProperties.cpp" line="25"/>
        <source>Die Eigenschaft "%s" hat keinen Speicher.</source>
        <translation>The property "%s" has no storage.</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsProperties.cpp" line="23"/>
        <source>Eigenschaft %s existiert nicht.</source>
        <translation>Property %s does not exist.</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsProperties.cpp" line="17"/>
        <source>Fehler beim Laden der Eigenschaft "%0:s" aus Speicher "%1:s" Sektion "%2:s": %3:s</source>
        <translation>Error loading the property "%0:s" from storage "%1:s" section "%2:s": %3:s</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsProperties.cpp" line="19"/>
        <source>Fehler beim Speichern der Eigenschaft "%0:s" mit Wert "%1:s" in Speicher "%2:s" Sektion "%3:s": %4:s</source>
        <translation>Error saving the property "%0:s" with the value "%1:s" in storage "%2:s" section "%3:s": %4:s</translation>
    </message>
    <message>
        <location filename="../library/settings/QXSettingsProperties.cpp" line="22"/>
        <source>Ungültiger Eigenschaftstyp: %s</source>
        <translation>Invalid property type: %s</translation>
    </message>
</context>
<context>
    <name>QXSmartCardReader</name>
    <message>
        <location filename="../readers/facade/QXSmartCardReader.cpp" line="13"/>
        <source>Abbruch durch den Benutzer!</source>
        <translation>Cancelled by the user!</translation>
    </message>
    <message>
        <location filename="../readers/facade/QXSmartCardReader.cpp" line="16"/>
        <source>Info über aktives Kartenterminal:&#13;
&#13;
Typ: %0:s&#13;
%1:sHersteller: %2:s&#13;
Gerät: %3:s&#13;
Firmware: %4:s&#13;
</source>
        <translation>About the active card terminal:&#13;
&#13;
Type: %0:s&#13;
%1:sManufacturer: %2:s&#13;
Device: %3:s&#13;
Firmware: %4:s&#13;
</translation>
    </message>
    <message>
        <location filename="../readers/facade/QXSmartCardReader.cpp" line="15"/>
        <source>Kein Kartenterminal gefunden!</source>
        <translation>No card terminal found!</translation>
    </message>
    <message>
        <location filename="../readers/facade/QXSmartCardReader.cpp" line="14"/>
        <source>Unbekannter Fehler: %1:8x (%0:s)</source>
        <translation>Unknown error: %1:8x (%0:s)</translation>
    </message>
    <message>
        <location filename="../readers/facade/NoCardReader.cpp" line="7"/>
        <source>ohne</source>
        <translation>none</translation>
    </message>
</context>
<context>
    <name>QXStrUtils</name>
    <message>
        <location filename="../library/core/QXStrUtils.cpp" line="11"/>
        <source>'%1' ist kein gültiger Integerwert</source>
        <translation>'%1' is not a valid integer value</translation>
    </message>
    <message>
        <location filename="../library/core/QXStrUtils.cpp" line="12"/>
        <source>'%1' ist kein gültiger boolescher Wert</source>
        <translation>'%1' is not a valid Boolean value</translation>
    </message>
</context>
<context>
    <name>Registry</name>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="378"/>
        <source>Der Abschnitt '%1' kann nicht gelöscht werden.</source>
        <translation>The section '%1' cannot be deleted.</translation>
    </message>
    <message>
        <location filename="../platform/registry/RegistryRootFile.cpp" line="248"/>
        <source>Der Ordner %1 kann nicht angelegt werden: %2.</source>
        <translation>The folder %1 cannot be created: %2.</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="127"/>
        <source>Der Schlüssel '%1' kann nicht erstellt werden</source>
        <translation>The key '%1' cannot be created</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="232"/>
        <source>Der Wert '%1' kann nicht gelesen werden: er fehlt.</source>
        <translation>The value '%1' cannot be read: it is missing.</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="386"/>
        <source>Der Wert '%1' kann nicht gelöscht werden.</source>
        <translation>The value '%1' cannot be deleted.</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="254"/>
        <source>Der Wert '%1' kann nicht geschrieben werden: %2</source>
        <translation>The value '%1' cannot be written: %2</translation>
    </message>
    <message>
        <location filename="../platform/registry/RegistryRootFile.cpp" line="242"/>
        <source>Die Registrierung %1 ist schreibgeschützt.</source>
        <translation>The registry %1 is read-only.</translation>
    </message>
    <message>
        <location filename="../platform/registry/RegistryRootFile.cpp" line="255"/>
        <source>Die Registrierungsdatei %1 ist von einem anderen Programm gesperrt.</source>
        <translation>The registry file %1 is locked by another program.</translation>
    </message>
    <message>
        <location filename="../platform/registry/RegistryRootFile.cpp" line="273"/>
        <source>Die Registrierungsdatei %1 kann nicht gelesen werden.</source>
        <translation>The registry file %1 cannot be read.</translation>
    </message>
    <message>
        <location filename="../platform/registry/RegistryRootFile.cpp" line="289"/>
        <source>Die Registrierungsdatei %1 kann nicht geschrieben werden: %2.</source>
        <translation>The registry file %1 cannot be written: %2.</translation>
    </message>
    <message>
        <location filename="../platform/registry/RegistryRootFile.cpp" line="265"/>
        <source>Die Registrierungsdatei %1 kann nicht geändert werden: %2.</source>
        <translation>The registry file %1 cannot be changed: %2.</translation>
    </message>
    <message>
        <location filename="../platform/registry/RegistryRootFile.cpp" line="260"/>
        <source>Die Registrierungsdatei %1 kann nicht geändert werden: keine Berechtigung für den Ordner %2.</source>
        <translation>The registry file %1 cannot be changed: no permission for the folder %2.</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="15"/>
        <source>Ungültiger Datentyp für '%1'</source>
        <translation>Invalid data type for '%1'</translation>
    </message>
    <message>
        <location filename="../platform/registry/FileWrites.cpp" line="76"/>
        <source>das Dateisystem ist schreibgeschützt</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="261"/>
        <source>der Abschnitt '%1' kann nicht geöffnet werden.</source>
        <translation>the section '%1' cannot be opened.</translation>
    </message>
    <message>
        <location filename="../platform/registry/FileWrites.cpp" line="79"/>
        <source>der Datenträger ist voll</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <location filename="../platform/registry/FileWrites.cpp" line="83"/>
        <source>der Ordner fehlt</source>
        <translation>the folder is missing</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="276"/>
        <source>der Schlüssel %1 existiert nicht mehr.</source>
        <translation>the key %1 no longer exists.</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="269"/>
        <source>der Schlüssel ist nur zum Lesen geöffnet.</source>
        <translation>the key is open for reading only.</translation>
    </message>
    <message>
        <location filename="../platform/registry/FileWrites.cpp" line="81"/>
        <source>die Datei ist zu groß</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <location filename="../platform/registry/FileWrites.cpp" line="94"/>
        <source>die Sperrdatei kann nicht angelegt werden</source>
        <translation>the lock file cannot be created</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="266"/>
        <source>kein Schlüssel geöffnet.</source>
        <translation>no key is open.</translation>
    </message>
    <message>
        <location filename="../platform/registry/FileWrites.cpp" line="74"/>
        <source>keine Berechtigung</source>
        <translation>no permission</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="133"/>
        <source>unbekannte Wurzel.</source>
        <translation>unknown root.</translation>
    </message>
    <message>
        <location filename="../platform/registry/Registry.cpp" line="130"/>
        <source>ungültiger Name.</source>
        <translation>invalid name.</translation>
    </message>
</context>
<context>
    <name>ReportDesigner</name>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="168"/>
        <source>%1 Seiten</source>
        <translation>%1 pages</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="167"/>
        <source>1 Seite</source>
        <translation>1 page</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="61"/>
        <source>Berichtsdesigner - %1</source>
        <translation>Report designer - %1</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="199"/>
        <source>Bestätigung</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="48"/>
        <source>COUNT()&#13;
Anzahl der bisher gedruckten Datenzeilen.</source>
        <translation>COUNT()&#13;
The number of data rows printed so far.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="36"/>
        <source>Datum und Zeit</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="200"/>
        <source>Der Bericht %1 wurde geändert. Sollen die Änderungen gespeichert werden?</source>
        <translation>The report %1 was changed. Save the changes?</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="183"/>
        <source>Der Bericht wurde nicht gespeichert. %1</source>
        <translation>The report was not saved. %1</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="37"/>
        <source>FORMATDATETIME(&lt;Format&gt;, &lt;Datum&gt;)&#13;
Formatiert &lt;Datum&gt; nach &lt;Format&gt;, z.B. 'dd.mm.yyyy hh:nn'.</source>
        <translation>FORMATDATETIME(&lt;Format&gt;, &lt;Date&gt;)&#13;
Formats &lt;Date&gt; as &lt;Format&gt;, e.g. 'dd.mm.yyyy hh:nn'.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="34"/>
        <source>FORMATFLOAT(&lt;Format&gt;, &lt;Zahl&gt;)&#13;
Formatiert &lt;Zahl&gt; nach &lt;Format&gt;, z.B. '#,##0.00'.</source>
        <translation>FORMATFLOAT(&lt;Format&gt;, &lt;Number&gt;)&#13;
Formats &lt;Number&gt; as &lt;Format&gt;, e.g. '#,##0.00'.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="191"/>
        <source>Gespeichert: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="41"/>
        <source>IIF(&lt;Bedingung&gt;, &lt;Dann&gt;, &lt;Sonst&gt;)&#13;
Ergibt &lt;Dann&gt;, wenn &lt;Bedingung&gt; zutrifft, sonst &lt;Sonst&gt;.</source>
        <translation>IIF(&lt;Condition&gt;, &lt;Then&gt;, &lt;Else&gt;)&#13;
Gives &lt;Then&gt; when &lt;Condition&gt; holds, else &lt;Else&gt;.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="45"/>
        <source>SUM(&lt;Ausdruck&gt;)&#13;
Summe von &lt;Ausdruck&gt; über die bisher gedruckten Datenzeilen.</source>
        <translation>SUM(&lt;Expression&gt;)&#13;
The sum of &lt;Expression&gt; over the data rows printed so far.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="40"/>
        <source>Sonstige</source>
        <translation>Other</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="44"/>
        <source>Summen</source>
        <translation>Totals</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportDesigner.cpp" line="33"/>
        <source>Zeichenkette</source>
        <translation>String</translation>
    </message>
</context>
<context>
    <name>ReportEngine</name>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="123"/>
        <source>%1="%2" ist keine Zahl von %3 bis %4.</source>
        <translation>%1="%2" is no number from %3 to %4.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="157"/>
        <source>%1="%2": erlaubt sind %3.</source>
        <translation>%1="%2": allowed are %3.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="145"/>
        <source>%1="%2": erlaubt sind true und false.</source>
        <translation>%1="%2": allowed are true and false.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="146"/>
        <source>'%1' erwartet</source>
        <translation>'%1' expected</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportValue.cpp" line="295"/>
        <source>'%1' ist kein gültiges Datum.</source>
        <translation>'%1' is not a valid date.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportValue.cpp" line="246"/>
        <source>'%1' ist keine gültige Zahl.</source>
        <translation>'%1' is not a valid number.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="371"/>
        <source>Argument %1 fehlt.</source>
        <translation>Argument %1 is missing.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="187"/>
        <source>Bei &lt;page&gt; steht entweder size oder width und height.</source>
        <translation>&lt;page&gt; takes either size, or width and height.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="132"/>
        <source>Das Attribut %1 fehlt bei &lt;%2&gt;.</source>
        <translation>The attribute %1 is missing on &lt;%2&gt;.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="108"/>
        <source>Das Attribut %1 ist bei &lt;%2&gt; nicht erlaubt.</source>
        <translation>The attribute %1 is not allowed on &lt;%2&gt;.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="205"/>
        <source>Das Attribut kind fehlt bei &lt;band&gt;.</source>
        <translation>The attribute kind is missing on &lt;band&gt;.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="71"/>
        <source>Das Element &lt;%1&gt; ist hier nicht erlaubt.</source>
        <translation>The element &lt;%1&gt; is not allowed here.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="32"/>
        <source>Das Element &lt;report&gt; fehlt.</source>
        <translation>The element &lt;report&gt; is missing.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="142"/>
        <source>Das Feld "%1" gibt es in der Datenquelle %2 nicht.</source>
        <translation>The data source %2 has no field "%1".</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="211"/>
        <source>Der Ausdruck '%1' verweist zu tief auf sich selbst.</source>
        <translation>The expression '%1' refers to itself too deeply.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="36"/>
        <source>Der Bericht hat keinen Namen (Attribut name).</source>
        <translation>The report has no name (attribute name).</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="513"/>
        <source>Die Ausgabe des Berichts %1 ist fehlgeschlagen.</source>
        <translation>The output of the report %1 failed.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="501"/>
        <source>Die Ausgabe des Berichts %1 konnte nicht begonnen werden.</source>
        <translation>The output of the report %1 could not be started.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="426"/>
        <source>Die Berichtsdatei %1 kann nicht gelesen werden: %2</source>
        <translation>The report file %1 cannot be read: %2</translation>
    </message>
    <message>
        <location filename="../app/reports/DBReportDataSet.cpp" line="15"/>
        <source>Die Daten des Berichts konnten nicht gelesen werden: %1</source>
        <translation>The report's data could not be read: %1</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="242"/>
        <source>Die Datenquelle %1 ist nicht bekannt.</source>
        <translation>The data source %1 is not known.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="230"/>
        <source>Die Funktion %1 braucht %2 Argumente.</source>
        <translation>The function %1 takes %2 arguments.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="202"/>
        <source>Die Funktion %1 ist nicht bekannt.</source>
        <translation>The function %1 is not known.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="198"/>
        <source>Die Ränder lassen auf der Seite keinen Platz.</source>
        <translation>The margins leave no room on the page.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="49"/>
        <source>Die Seite %1 konnte nicht begonnen werden.</source>
        <translation>The page %1 could not be started.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="165"/>
        <source>Die Variable %1 ist nicht bekannt.</source>
        <translation>The variable %1 is not known.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="221"/>
        <source>Dieses Band gibt es schon einmal.</source>
        <translation>This band is there already.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="327"/>
        <source>Division durch Null.</source>
        <translation>Division by zero.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="216"/>
        <source>Ein Band masterdata braucht eine Datenquelle (Attribut dataset).</source>
        <translation>A masterdata band needs a data source (attribute dataset).</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportEngine.cpp" line="469"/>
        <source>Es ist kein Bericht geladen.</source>
        <translation>No report is loaded.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="454"/>
        <source>Fehler im Ausdruck [%1]: %2</source>
        <translation>Error in the expression [%1]: %2</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="63"/>
        <source>Fehler in der Berichtsvorlage, Zeile %1, Spalte %2: %3</source>
        <translation>Error in the report template, line %1, column %2: %3</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="276"/>
        <source>Fehler in der Berichtsvorlage, Zeile %1: %2</source>
        <translation>Error in the report template, line %1: %2</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="424"/>
        <source>Im Text '%1' fehlt die schliessende Klammer ']' zu Stelle %2.</source>
        <translation>The text '%1' lacks the closing bracket ']' for position %2.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="251"/>
        <source>Name erwartet</source>
        <translation>name expected</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="219"/>
        <source>Nur ein Band masterdata hat eine Datenquelle.</source>
        <translation>Only a masterdata band has a data source.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="85"/>
        <source>Text ist hier nicht erlaubt: '%1'</source>
        <translation>Text is not allowed here: '%1'</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="85"/>
        <source>Text ohne schliessendes Anführungszeichen</source>
        <translation>text without a closing quote</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="45"/>
        <source>Ungültiger Ausdruck '%1': %2 an Stelle %3.</source>
        <translation>Invalid expression '%1': %2 at position %3.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="302"/>
        <source>frame="%1": erlaubt sind none, all oder left, top, right, bottom.</source>
        <translation>frame="%1": allowed are none, all, or left, top, right, bottom.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportTemplate.cpp" line="182"/>
        <source>size="%1": erlaubt sind A3, A4, A5, A6, Letter, Legal.</source>
        <translation>size="%1": allowed are A3, A4, A5, A6, Letter, Legal.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="134"/>
        <source>unerwartetes '%1'</source>
        <translation>unexpected '%1'</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="232"/>
        <source>unerwartetes Ende</source>
        <translation>unexpected end</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ReportExpression.cpp" line="114"/>
        <source>unerwartetes Zeichen '%1'</source>
        <translation>unexpected character '%1'</translation>
    </message>
</context>
<context>
    <name>ReportPrinting</name>
    <message>
        <location filename="../platform/reportengine/ui/ReportPrinting.cpp" line="65"/>
        <source>Drucken - %1</source>
        <translation>Print - %1</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportPrinting.cpp" line="53"/>
        <source>Es ist kein Drucker eingerichtet.</source>
        <translation>No printer is set up.</translation>
    </message>
    <message>
        <location filename="../platform/reportengine/ui/ReportPrinting.cpp" line="36"/>
        <source>Vorschau - %1</source>
        <translation>Preview - %1</translation>
    </message>
</context>
<context>
    <name>Reports</name>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Anzahl</source>
        <translation>Count</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/Receipt.qxr" line="1"/>
        <source>Betrag</source>
        <translation>Amount</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Datum / Zeit</source>
        <translation>Date / time</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Karte</source>
        <translation>Card</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/Receipt.qxr" line="1"/>
        <source>Karte Nr.</source>
        <translation>Card no.</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Ladung</source>
        <translation>Load</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Ladungen Wertkarten</source>
        <translation>Value card loads</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Löschung</source>
        <translation>Clearing</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/Receipt.qxr" line="1"/>
        <source>Quittung</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <location filename="../app/reports/Reports.cpp" line="17"/>
        <source>Sie haben keine Auswertung ausgewählt!</source>
        <translation>You have not chosen a report!</translation>
    </message>
    <message>
        <location filename="../app/reports/templates/VorlansValueCard.qxr" line="1"/>
        <source>Vorgang</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>SchulthessCards</name>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="135"/>
        <source>%0:d. Programmnummer 1</source>
        <translation>%0:d. program number 1</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="136"/>
        <source>%0:d. Programmnummer 2</source>
        <translation>%0:d. program number 2</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="137"/>
        <source>%0:d. Programmnummer 3</source>
        <translation>%0:d. program number 3</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="138"/>
        <source>%0:d. Programmnummer 4</source>
        <translation>%0:d. program number 4</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="139"/>
        <source>%0:d. Programmnummer 5</source>
        <translation>%0:d. program number 5</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="133"/>
        <source>%d. Kartennummer</source>
        <translation>%d. card number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="129"/>
        <source>%d. Programmnummer</source>
        <translation>%d. program number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="134"/>
        <source>%d. Programmpointer</source>
        <translation>%d. program pointer</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="131"/>
        <source>%d. Programmpreis</source>
        <translation>%d. program price</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="130"/>
        <source>%d. Temperatureindex</source>
        <translation>%d. temperature index</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="132"/>
        <source>%d. Zähler</source>
        <translation>%d. counter</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="29"/>
        <source>Abbuchwert</source>
        <translation>Debit value</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="54"/>
        <source>Akzeptierte Karten 0 = G2/S2 / 1 = S2</source>
        <translation>Accepted cards 0 = G2/S2 / 1 = S2</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="101"/>
        <source>Anzahl Blöcke</source>
        <translation>Number of blocks</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="22"/>
        <source>Anzahl Ladungen</source>
        <translation>Number of loads</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="35"/>
        <source>Backup Abbuchwert</source>
        <translation>Backup debit value</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="30"/>
        <source>Backup Anzahl Ladungen</source>
        <translation>Backup number of loads</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="32"/>
        <source>Backup Kartenwert 1</source>
        <translation>Backup card value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="33"/>
        <source>Backup Kartenwert 2</source>
        <translation>Backup card value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="34"/>
        <source>Backup Kartenwert 3</source>
        <translation>Backup card value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="38"/>
        <source>Backup Ladecode</source>
        <translation>Backup load code</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="31"/>
        <source>Backup Waschküchennummer</source>
        <translation>Backup laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="26"/>
        <source>Betreibernummer</source>
        <translation>Operator number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="119"/>
        <source>Betriebszeit</source>
        <translation>Operating time</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="59"/>
        <source>CARDPAR_CASH_EXCH_NR_LSW</source>
        <translation>CARDPAR_CASH_EXCH_NR_LSW</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="58"/>
        <source>CARDPAR_CASH_EXCH_NR_MSW</source>
        <translation>CARDPAR_CASH_EXCH_NR_MSW</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="57"/>
        <source>CARDPAR_CASH_EXCH_NR_TRANSFER</source>
        <translation>CARDPAR_CASH_EXCH_NR_TRANSFER</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="63"/>
        <source>CARDPAR_CASH_LG_CASH</source>
        <translation>CARDPAR_CASH_LG_CASH</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="64"/>
        <source>CARDPAR_CASH_LG_CUST_DEFAULT</source>
        <translation>CARDPAR_CASH_LG_CUST_DEFAULT</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="62"/>
        <source>CARDPAR_CASH_OPE_PDV_BAL_MAX_LSW</source>
        <translation>CARDPAR_CASH_OPE_PDV_BAL_MAX_LSW</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="61"/>
        <source>CARDPAR_CASH_OPE_PDV_BAL_MAX_MSW</source>
        <translation>CARDPAR_CASH_OPE_PDV_BAL_MAX_MSW</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="60"/>
        <source>CARDPAR_CASH_OPE_PDV_BAL_MAX_TRANSFER</source>
        <translation>CARDPAR_CASH_OPE_PDV_BAL_MAX_TRANSFER</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="67"/>
        <source>CARDPAR_CASH_PDV_AUTO_FIN_BAL</source>
        <translation>CARDPAR_CASH_PDV_AUTO_FIN_BAL</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="68"/>
        <source>CARDPAR_CASH_PDV_AUTO_FIN_BAL_DAY_INTERVAL</source>
        <translation>CARDPAR_CASH_PDV_AUTO_FIN_BAL_DAY_INTERVAL</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="69"/>
        <source>CARDPAR_CASH_PDV_AUTO_FIN_BAL_DAY_TIME</source>
        <translation>CARDPAR_CASH_PDV_AUTO_FIN_BAL_DAY_TIME</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="70"/>
        <source>CARDPAR_CASH_PDV_AUTO_FIN_BAL_MON</source>
        <translation>CARDPAR_CASH_PDV_AUTO_FIN_BAL_MON</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="71"/>
        <source>CARDPAR_CASH_PDV_CLCT_AUTO_PCT_NIGHT</source>
        <translation>CARDPAR_CASH_PDV_CLCT_AUTO_PCT_NIGHT</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="72"/>
        <source>CARDPAR_CASH_PDV_CLCT_AUTO_PCT_NOW</source>
        <translation>CARDPAR_CASH_PDV_CLCT_AUTO_PCT_NOW</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="65"/>
        <source>CARDPAR_CASH_PDV_LCD_CUST</source>
        <translation>CARDPAR_CASH_PDV_LCD_CUST</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="66"/>
        <source>CARDPAR_CASH_PDV_LCD_OPE</source>
        <translation>CARDPAR_CASH_PDV_LCD_OPE</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="41"/>
        <source>Card System</source>
        <translation>Card System</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="100"/>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="111"/>
        <source>Datum und Uhrzeit</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="43"/>
        <source>Datum vom letzten Block</source>
        <translation>Date of the last block</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="56"/>
        <source>Einlieferung</source>
        <translation>Delivery</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="124"/>
        <source>Fortlaufende Nummer</source>
        <translation>Running number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="39"/>
        <source>Geräte ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="98"/>
        <source>Kartenguthaben</source>
        <translation>Card credit</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="99"/>
        <source>Kartenguthaben Backup</source>
        <translation>Card credit backup</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="113"/>
        <source>Kartenguthaben in Währungseinheiten.</source>
        <translation>Card credit in currency units.</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="16"/>
        <source>Kartentyp (Backup)</source>
        <translation>Card type (backup)</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="24"/>
        <source>Kartenwert 1</source>
        <translation>Card value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="25"/>
        <source>Kartenwert 2</source>
        <translation>Card value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="27"/>
        <source>Kartenwert 3</source>
        <translation>Card value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="28"/>
        <source>Kartenwert 4</source>
        <translation>Card value 4</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="96"/>
        <source>Kreditdatum</source>
        <translation>Credit date</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="52"/>
        <source>Ladebetrag Schrittgrösse [Rp.]</source>
        <translation>Load amount step [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="51"/>
        <source>Ladebetrag [Rp.]</source>
        <translation>Load amount [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="37"/>
        <source>Ladecode</source>
        <translation>Load code</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="117"/>
        <source>Letzte Programmnummer</source>
        <translation>Last program number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="115"/>
        <source>Letzter Fehler</source>
        <translation>Last error</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="125"/>
        <source>Letzter Service</source>
        <translation>Last service</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="103"/>
        <source>Maschinengeneration</source>
        <translation>Machine generation</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="102"/>
        <source>Maschinenvariante</source>
        <translation>Machine variant</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="127"/>
        <source>Maschinenzeit</source>
        <translation>Machine time</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="53"/>
        <source>Maximaler Kartenwert [Rp.]</source>
        <translation>Maximum card value [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="123"/>
        <source>Produktionsdatum</source>
        <translation>Production date</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="118"/>
        <source>Programmzähler</source>
        <translation>Program counter</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="152"/>
        <source>Schulthess</source>
        <translation>Schulthess</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="78"/>
        <source>Schulthess Cash-Init Card</source>
        <translation>Schulthess Cash-Init Card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="79"/>
        <source>Schulthess Collector Card</source>
        <translation>Schulthess collector card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="147"/>
        <source>Schulthess Daten- / Verwaltungskarte</source>
        <translation>Schulthess data / administration card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="145"/>
        <source>Schulthess HWT-Karte</source>
        <translation>Schulthess HWT card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="75"/>
        <source>Schulthess Ladekarte</source>
        <translation>Schulthess load card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="153"/>
        <source>Schulthess MF</source>
        <translation>Schulthess MF</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="149"/>
        <source>Schulthess Mifare Classic 1K Karte</source>
        <translation>Schulthess Mifare Classic 1K card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="150"/>
        <source>Schulthess Mifare Classic 4K Karte</source>
        <translation>Schulthess Mifare Classic 4K card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="76"/>
        <source>Schulthess Parameterkarte</source>
        <translation>Schulthess parameter card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="87"/>
        <source>Schulthess Parametrierung</source>
        <translation>Schulthess parameters</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="84"/>
        <source>Schulthess Programmkarte Spirit</source>
        <translation>Schulthess program card Spirit</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="86"/>
        <source>Schulthess Programmkarte USE</source>
        <translation>Schulthess program card USE</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="85"/>
        <source>Schulthess Programmkarte WI</source>
        <translation>Schulthess program card WI</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="83"/>
        <source>Schulthess Programmkarte WSI</source>
        <translation>Schulthess program card WSI</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="81"/>
        <source>Schulthess Service Testprogramm</source>
        <translation>Schulthess service test program</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="80"/>
        <source>Schulthess Servicekarte</source>
        <translation>Schulthess service card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="77"/>
        <source>Schulthess Verwaltungskarte</source>
        <translation>Schulthess administration card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="148"/>
        <source>Schulthess Washcard</source>
        <translation>Schulthess Washcard</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="74"/>
        <source>Schulthess Wertkarte</source>
        <translation>Schulthess value card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="82"/>
        <source>Schulthess Zählerstandskarte</source>
        <translation>Schulthess meter reading card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="42"/>
        <source>Seriennummer</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="112"/>
        <source>Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes</source>
        <translation>Serial number, a unique number that identifies the device</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="122"/>
        <source>Softwaredatum</source>
        <translation>Software date</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="120"/>
        <source>Softwarenummer</source>
        <translation>Software number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="121"/>
        <source>Softwarerevision</source>
        <translation>Software revision</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="55"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="154"/>
        <source>Talvero</source>
        <translation>Talvero</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="92"/>
        <source>Talvero Cash-Init Card</source>
        <translation>Talvero Cash-Init Card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="89"/>
        <source>Talvero Ladekarte</source>
        <translation>Talvero load card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="90"/>
        <source>Talvero Parameterkarte</source>
        <translation>Talvero parameter card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="94"/>
        <source>Talvero Servicekarte</source>
        <translation>Talvero service card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="91"/>
        <source>Talvero Verwaltungskarte</source>
        <translation>Talvero administration card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="88"/>
        <source>Talvero Wertkarte</source>
        <translation>Talvero value card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="93"/>
        <source>Talvero Zählerstandskarte</source>
        <translation>Talvero meter reading card</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="126"/>
        <source>Techniker</source>
        <translation>Technician</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="18"/>
        <source>Testplatz 1</source>
        <translation>Test slot 1</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="19"/>
        <source>Testplatz 2</source>
        <translation>Test slot 2</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="20"/>
        <source>Testplatz 3</source>
        <translation>Test slot 3</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="97"/>
        <source>Transaktion</source>
        <translation>Transaction</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="17"/>
        <source>User (Backup)</source>
        <translation>User (backup)</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="46"/>
        <source>User 1 Schulthess</source>
        <translation>User 1 Schulthess</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="47"/>
        <source>User 2 Nordiv</source>
        <translation>User 2 Nordiv</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="48"/>
        <source>User 4 V-Zug</source>
        <translation>User 4 V-Zug</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="49"/>
        <source>User 5 Talvero</source>
        <translation>User 5 Talvero</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="116"/>
        <source>Vorletzter Fehler</source>
        <translation>Last error but one</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="104"/>
        <source>WTab Programmversion</source>
        <translation>WTab program version</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="23"/>
        <source>Waschküchennummer</source>
        <translation>Laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="107"/>
        <source>Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.</source>
        <translation>Laundry number; prevents the use of cards on systems with a different number.</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="105"/>
        <source>Waschprogrammset</source>
        <translation>Wash program set</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="44"/>
        <source>Zeiger zum letzten Servicedatenblock</source>
        <translation>Pointer to the last service data block</translation>
    </message>
    <message>
        <location filename="../cards/families/SchulthessCards.cpp" line="50"/>
        <source>Überprüfe Waschküchennummer</source>
        <translation>Check laundry number</translation>
    </message>
</context>
<context>
    <name>SecuritySettings</name>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="40"/>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="47"/>
        <source>Automatisch abmelden</source>
        <translation>Log off automatically</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="55"/>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="53"/>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="46"/>
        <source>Erweiterte Einstellungen</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="49"/>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="52"/>
        <source>Kartennr.</source>
        <translation>Card no.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="41"/>
        <source>Kartenverwaltung</source>
        <translation>Card administration</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="57"/>
        <source>Key Card löschen</source>
        <translation>Delete key card</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="54"/>
        <source>Kurzzeichen</source>
        <translation>Initials</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="50"/>
        <source>Leerlaufzeit bis zum Abmelden</source>
        <translation>Idle time until logoff</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="51"/>
        <source>Minuten</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="45"/>
        <source>Mit Key Card</source>
        <translation>With key card</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="44"/>
        <source>Mit Verwaltungskarte</source>
        <translation>With administration card</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="48"/>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="56"/>
        <source>Neue Key Card registrieren</source>
        <translation>Register new key card</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="42"/>
        <source>Programmstart</source>
        <translation>Program start</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="39"/>
        <source>Sicherheitseinstellungen</source>
        <translation>Security settings</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="43"/>
        <source>Uneingeschränkt</source>
        <translation>Unrestricted</translation>
    </message>
    <message>
        <location filename="../app/dialogs/SecuritySettings.cpp" line="58"/>
        <source>Wollen Sie die gewählte Key Card wirklich löschen?</source>
        <translation>Do you really want to delete the selected key card?</translation>
    </message>
</context>
<context>
    <name>SimpleVorlan</name>
    <message>
        <location filename="../app/cardui/SimpleVorlan.cpp" line="21"/>
        <source>%s auf Karte schreiben</source>
        <translation>Write %s to card</translation>
    </message>
    <message>
        <location filename="../app/cardui/SimpleVorlan.cpp" line="29"/>
        <source>Der eingestellte Ladebetrag %0:s ist zu gross: Der Ladebetrag muss zwischen %1:f und %2:f %3:s liegen.</source>
        <translation>The load amount %0:s is too large: the load amount must be between %1:f and %2:f %3:s.</translation>
    </message>
    <message>
        <location filename="../app/cardui/SimpleVorlan.cpp" line="26"/>
        <source>Der eingestellte Ladebetrag %0:s ist zu klein: Der Ladebetrag muss zwischen %1:f und %2:f %3:s liegen.</source>
        <translation>The load amount %0:s is too small: the load amount must be between %1:f and %2:f %3:s.</translation>
    </message>
    <message>
        <location filename="../app/cardui/SimpleVorlan.cpp" line="23"/>
        <source>Der eingestellte Ladebetrag %s ist keine gültige Zahl.</source>
        <translation>The load amount %s is not a valid number.</translation>
    </message>
    <message>
        <location filename="../app/cardui/SimpleVorlan.cpp" line="24"/>
        <source>Der eingestellte Ladebetrag %s ist ungültig: Es können nur ganze Beträge geladen werden.</source>
        <translation>The load amount %s is invalid: only whole amounts can be loaded.</translation>
    </message>
    <message>
        <location filename="../app/cardui/SimpleVorlan.cpp" line="22"/>
        <source>Der eingestellte Ladebetrag ist ungültig!</source>
        <translation>The load amount set is invalid!</translation>
    </message>
    <message>
        <location filename="../app/cardui/SimpleVorlan.cpp" line="20"/>
        <source>Eingestellten Betrag auf die Karte schreiben</source>
        <translation>Write the amount set to the card</translation>
    </message>
</context>
<context>
    <name>SmartCard</name>
    <message>
        <location filename="../cards/model/SmartCard.cpp" line="17"/>
        <source>%0:s nicht vollständig implementiert in %1:s (%2:s)</source>
        <translation>%0:s not fully implemented in %1:s (%2:s)</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCard.cpp" line="16"/>
        <source>Bereich %d</source>
        <translation>Area %d</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCard.cpp" line="21"/>
        <source>Datei %s kann nicht erstellt werden</source>
        <translation>File %s cannot be created</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCard.cpp" line="20"/>
        <source>Datei %s kann nicht geöffnet werden</source>
        <translation>File %s cannot be opened</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCard.cpp" line="18"/>
        <source>Ungültiger Kartenstream (%s), Operation wird abgebrochen.</source>
        <translation>Invalid card stream (%s), the operation is cancelled.</translation>
    </message>
</context>
<context>
    <name>SmartCardDefs</name>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="13"/>
        <source>I2C 16K</source>
        <translation>I2C 16K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="9"/>
        <source>I2C 1K</source>
        <translation>I2C 1K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="10"/>
        <source>I2C 2K</source>
        <translation>I2C 2K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="11"/>
        <source>I2C 4K</source>
        <translation>I2C 4K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="12"/>
        <source>I2C 8K</source>
        <translation>I2C 8K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="19"/>
        <source>I2CX 1024K</source>
        <translation>I2CX 1024K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="16"/>
        <source>I2CX 128K</source>
        <translation>I2CX 128K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="17"/>
        <source>I2CX 256K</source>
        <translation>I2CX 256K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="14"/>
        <source>I2CX 32K</source>
        <translation>I2CX 32K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="18"/>
        <source>I2CX 512K</source>
        <translation>I2CX 512K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="15"/>
        <source>I2CX 64K</source>
        <translation>I2CX 64K</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="27"/>
        <source>Mifare Classic 1k</source>
        <translation>Mifare Classic 1k</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="28"/>
        <source>Mifare Classic 4k</source>
        <translation>Mifare Classic 4k</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="25"/>
        <source>Nordiv K1</source>
        <translation>Nordiv K1</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="26"/>
        <source>Nordiv K4</source>
        <translation>Nordiv K4</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="20"/>
        <source>SLE 4404</source>
        <translation>SLE 4404</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="21"/>
        <source>SLE 4418</source>
        <translation>SLE 4418</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="22"/>
        <source>SLE 4428</source>
        <translation>SLE 4428</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="23"/>
        <source>SLE 4432</source>
        <translation>SLE 4432</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="24"/>
        <source>SLE 4442</source>
        <translation>SLE 4442</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardDefs.cpp" line="8"/>
        <source>unbekannte Karte</source>
        <translation>unknown card</translation>
    </message>
</context>
<context>
    <name>SmartCardProperty</name>
    <message>
        <location filename="../cards/model/SmartCardProperty.cpp" line="15"/>
        <source>%0:s..%1:s</source>
        <translation>%0:s..%1:s</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardProperty.cpp" line="11"/>
        <source>Byte-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>Byte card location, values from %0:d to %1:d are possible.</translation>
    </message>
    <message>
        <location filename="../cards/model/SmartCardProperty.cpp" line="13"/>
        <source>Word-Kartenplatz, Werte von %0:d bis %1:d sind möglich.</source>
        <translation>Word card location, values from %0:d to %1:d are possible.</translation>
    </message>
</context>
<context>
    <name>SupportMail</name>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="25"/>
        <source>  (  ) gelegentlich</source>
        <translation>  (  ) sometimes</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="23"/>
        <source>  (  ) immer</source>
        <translation>  (  ) always</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="24"/>
        <source>  (  ) oft</source>
        <translation>  (  ) often</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="35"/>
        <source> Version </source>
        <translation> version </translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="26"/>
        <source>(Setzen Sie ein "X" zwischen die zutreffenden Klammern)</source>
        <translation>(Put an "X" between the brackets that apply)</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="21"/>
        <source>Adresse: </source>
        <translation>Address: </translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="39"/>
        <source>Das Emailprogramm meldet den Fehler %d.</source>
        <translation>The e-mail program reports the error %d.</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="36"/>
        <source>Die Email an den Kundensupport (%0:s) konnte nicht erstellt werden: %1:s</source>
        <translation>The e-mail to customer support (%0:s) could not be created: %1:s</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="19"/>
        <source>Email: </source>
        <translation>E-mail: </translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="38"/>
        <source>Es ist kein Emailprogramm eingerichtet.</source>
        <translation>No e-mail program is set up.</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="29"/>
        <source>Fehlermeldungen, die am Bildschirm angezeigt werden:</source>
        <translation>Error messages shown on the screen:</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="17"/>
        <source>Firma: </source>
        <translation>Company: </translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="30"/>
        <source>Im Anhang befindet sich das Fehlerprotokoll, welches uns eine einfachere Möglickeit bietet, allfällige Fehler in der Software zu erkennen und zu beheben. Bitte löschen Sie diese Datei nicht aus der Email. Sie enthält keine persönliche Information.</source>
        <translation>Attached is the error log, which makes it easier for us to find and mend errors in the software. Please do not remove this file from the e-mail. It holds no personal information.</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="18"/>
        <source>Kontaktperson: </source>
        <translation>Contact person: </translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="28"/>
        <source>Nötige Schritte zur Nachbildung des Problems:</source>
        <translation>Steps needed to reproduce the problem:</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="27"/>
        <source>Problembeschreibung:</source>
        <translation>Description of the problem:</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="22"/>
        <source>Problemhäufigkeit:</source>
        <translation>How often the problem occurs:</translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="20"/>
        <source>Telefon: </source>
        <translation>Phone: </translation>
    </message>
    <message>
        <location filename="../app/shell/SupportMail.cpp" line="14"/>
        <source>Um Ihnen möglichst schnell weiterhelfen zu können, versuchen Sie die nachfolgenden Punkte möglichst genau zu beantworten!</source>
        <translation>So that we can help you as quickly as possible, please answer the following points as exactly as you can!</translation>
    </message>
</context>
<context>
    <name>UCSTables</name>
    <message>
        <location filename="../app/database/UCSTables.cpp" line="14"/>
        <source>Daten werden in Tabelle %s kopiert...</source>
        <translation>Copying data into table %s...</translation>
    </message>
    <message>
        <location filename="../app/database/UCSTables.cpp" line="11"/>
        <source>Die Benutzerdaten konnten nicht gelesen oder gespeichert werden.</source>
        <translation>The user data could not be read or saved.</translation>
    </message>
    <message>
        <location filename="../app/database/UCSTables.cpp" line="13"/>
        <source>Tabelle %s wird erstellt...</source>
        <translation>Creating table %s...</translation>
    </message>
</context>
<context>
    <name>USLB</name>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="22"/>
        <source>AI ?</source>
        <translation>AI ?</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="21"/>
        <source>COM%d / %d Baud</source>
        <translation>COM%d / %d Baud</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="19"/>
        <source>MALTOREN AG</source>
        <translation>MALTOREN AG</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="20"/>
        <source>Schnittstelle: %0:s&#13;
Port: %1:s&#13;
</source>
        <translation>Interface: %0:s&#13;
Port: %1:s&#13;
</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="23"/>
        <source>Seriell (RS232)</source>
        <translation>Serial (RS232)</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="25"/>
        <source>USB (D2XX)</source>
        <translation>USB (D2XX)</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="24"/>
        <source>USB (VCP)</source>
        <translation>USB (VCP)</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="16"/>
        <source>USLB (COM%d)</source>
        <translation>USLB (COM%d)</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="18"/>
        <source>UniReader (%s)</source>
        <translation>UniReader (%s)</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="17"/>
        <source>UniReader (COM%d)</source>
        <translation>UniReader (COM%d)</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="14"/>
        <source>ohne</source>
        <translation>none</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLB.cpp" line="15"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>USLBDefs</name>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="36"/>
        <source>Abbruch durch Benutzer!</source>
        <translation>Cancelled by the user!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="37"/>
        <source>Aktion für Kommunikations-Interface ist nicht definiert.</source>
        <translation>The action is not defined for the communication interface.</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="14"/>
        <source>Aktiviert das Logging für UniReader- und USLB-Kartenleser</source>
        <translation>Turns logging on for UniReader and USLB card readers</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="27"/>
        <source>Backlight wurde nicht gesetzt!</source>
        <translation>The backlight was not set!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="26"/>
        <source>Display wurde nicht gesetzt!</source>
        <translation>The display was not set!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="24"/>
        <source>Falsche Adressierung bei K256-Karte!</source>
        <translation>Wrong address on a K256 card!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="35"/>
        <source>Falsche Checksumme empfangen!</source>
        <translation>Wrong checksum received!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="28"/>
        <source>Falsche Checksumme in der Befehlssequenz!</source>
        <translation>Wrong checksum in the command sequence!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="18"/>
        <source>Falsche Karte in der Station!</source>
        <translation>Wrong card in the station!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="23"/>
        <source>Fehler bei PIN-Verify von MasterCard!</source>
        <translation>PIN verification of the master card failed!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="20"/>
        <source>Fehler bei PIN-Verify!</source>
        <translation>PIN verification failed!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="21"/>
        <source>Fehler beim Lesen / Schreiben der Karte!</source>
        <translation>Error reading / writing the card!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="29"/>
        <source>Fehler beim Lesen / Schreiben des internen Speichers (EEP)!</source>
        <translation>Error reading / writing the internal memory (EEP)!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="31"/>
        <source>Fehler beim Öffnen der Schnittstelle!</source>
        <translation>Error opening the interface!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="19"/>
        <source>Karte verkehrt eingesteckt oder verschmutzte Kontakte!</source>
        <translation>Card inserted the wrong way round, or dirty contacts!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="22"/>
        <source>Kein PIN-Verify durchgeführt!</source>
        <translation>No PIN verification done!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="17"/>
        <source>Keine Karte in der Station!</source>
        <translation>No card in the station!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="13"/>
        <source>Logging USLB</source>
        <translation>Logging USLB</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="33"/>
        <source>Schnittstelle bereits von anderer Applikation geöffnet!</source>
        <translation>The interface is already opened by another application!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="32"/>
        <source>Schnittstelle nicht geöffnet!</source>
        <translation>Interface not open!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="34"/>
        <source>Timeout beim Warten auf Antwort!</source>
        <translation>Timed out waiting for an answer!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="30"/>
        <source>Unbekannter Befehl übertragen!</source>
        <translation>Unknown command sent!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="15"/>
        <source>Unbekannter Fehler ist aufgetreten! [%d]</source>
        <translation>An unknown error occurred! [%d]</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="38"/>
        <source>Ungültige Antwort!</source>
        <translation>Invalid answer!</translation>
    </message>
    <message>
        <location filename="../readers/uslb/USLBDefs.cpp" line="25"/>
        <source>Ungültige Zeit übertragen!</source>
        <translation>Invalid time sent!</translation>
    </message>
</context>
<context>
    <name>UserAdministration</name>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="29"/>
        <source>Benutzer bearbeiten</source>
        <translation>Edit user</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="32"/>
        <source>Bitte geben Sie ein Kennwort ein.</source>
        <translation>Please enter a password.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="31"/>
        <source>Bitte geben Sie einen Benutzernamen ein.</source>
        <translation>Please enter a user name.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="33"/>
        <source>Die Kennwörter stimmen nicht überein.</source>
        <translation>The passwords do not match.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="27"/>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="30"/>
        <source>Kennwort ändern</source>
        <translation>Change password</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="28"/>
        <source>Neuer Benutzer</source>
        <translation>New user</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserAdministration.cpp" line="34"/>
        <source>Wollen Sie den Benutzer %s wirklich löschen?</source>
        <translation>Do you really want to delete the user %s?</translation>
    </message>
</context>
<context>
    <name>UserLogon</name>
    <message>
        <location filename="../app/dialogs/UserLogon.cpp" line="23"/>
        <source>Anmeldung mit Benutzername und Kennwort oder stecken Sie Ihre Key Card in die Station.</source>
        <translation>Log in with user name and password, or insert your key card into the station.</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserLogon.cpp" line="20"/>
        <source>Benutzeranmeldung</source>
        <translation>User login</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserLogon.cpp" line="21"/>
        <source>Benutzername:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserLogon.cpp" line="25"/>
        <source>Dieser Key Card ist kein Benutzer zugeordnet!</source>
        <translation>No user is assigned to this key card!</translation>
    </message>
    <message>
        <location filename="../app/dialogs/UserLogon.cpp" line="22"/>
        <source>Kennwort:</source>
        <translation>Password:</translation>
    </message>
</context>
<context>
    <name>UserSecurity</name>
    <message>
        <location filename="../platform/usersecurity/PasswordHash.cpp" line="32"/>
        <source>Das Kennwort kann nicht verschlüsselt werden.</source>
        <translation>The password cannot be encrypted.</translation>
    </message>
    <message>
        <location filename="../platform/usersecurity/UserSecurity.cpp" line="113"/>
        <source>Der Benutzer %1 existiert bereits.</source>
        <translation>The user %1 already exists.</translation>
    </message>
    <message>
        <location filename="../platform/usersecurity/UserSecurity.cpp" line="59"/>
        <source>Der Benutzer %1 existiert nicht.</source>
        <translation>The user %1 does not exist.</translation>
    </message>
    <message>
        <location filename="../platform/usersecurity/UserSecurity.cpp" line="28"/>
        <source>Die Benutzerdaten konnten nicht gelesen oder gespeichert werden.</source>
        <translation>The user data could not be read or saved.</translation>
    </message>
    <message>
        <location filename="../platform/usersecurity/PasswordHash.cpp" line="12"/>
        <source>Die Kennwortprüfung kann nicht gestartet werden.</source>
        <translation>The password check cannot be started.</translation>
    </message>
    <message>
        <location filename="../platform/usersecurity/UserSecurity.cpp" line="53"/>
        <source>Es muss mindestens ein Administrator bestehen bleiben.</source>
        <translation>At least one administrator must remain.</translation>
    </message>
</context>
<context>
    <name>UserSecurityFrontEnd</name>
    <message>
        <location filename="../app/dialogs/UserSecurityFrontEnd.cpp" line="13"/>
        <source>Benutzername oder Kennwort ist ungültig!</source>
        <translation>User name or password is invalid!</translation>
    </message>
</context>
<context>
    <name>VRLMain</name>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="86"/>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="87"/>
        <source>&amp;Beenden</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="84"/>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="95"/>
        <source>&amp;Info...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="89"/>
        <source>&amp;Optionen...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="91"/>
        <source>&amp;Sicherheitseinstellungen...</source>
        <translation>&amp;Security settings...</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="100"/>
        <source>&amp;Wiederherstellen</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="76"/>
        <source>Auf Fenster '%0:s' zu Blatt '%1:s'</source>
        <translation>In window '%0:s' to page '%1:s'</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="88"/>
        <source>Beendet das Programm</source>
        <translation>Quits the program</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="99"/>
        <source>Benutzerverwaltung</source>
        <translation>User administration</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="82"/>
        <source>Berichte</source>
        <translation>Reports</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="98"/>
        <source>Berichtskonfiguration</source>
        <translation>Report configuration</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="85"/>
        <source>E&amp;xtras</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="94"/>
        <source>Eine Email an den Kundensupport schreiben</source>
        <translation>Write an e-mail to customer support</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="90"/>
        <source>Einstellungen des Programms bearbeiten</source>
        <translation>Edit the program's settings</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="69"/>
        <source>Einstellungen werden geladen...</source>
        <translation>Loading settings...</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="73"/>
        <source>Es ist kein Kartenleser angeschlossen. Für diese Funktion wird ein Kartenleser benötigt!</source>
        <translation>No card reader is connected. This function needs a card reader!</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="70"/>
        <source>Es konnte kein Kartenleser gefunden werden. OK drücken, um die Suche fortzusetzen oder Abbrechen drücken, um die Applikation zu beenden.</source>
        <translation>No card reader could be found. Press OK to continue searching or Cancel to quit the application.</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="101"/>
        <source>Kartenleser wählen</source>
        <translation>Choose card reader</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="79"/>
        <source>Kartenverwaltung</source>
        <translation>Card administration</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="75"/>
        <source>Keine Verwaltungskarte in der Station!</source>
        <translation>No administration card in the station!</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="93"/>
        <source>Kunden&amp;support</source>
        <translation>Customer &amp;support</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="80"/>
        <source>Ladungen</source>
        <translation>Loads</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="97"/>
        <source>Mainoptions</source>
        <translation>Main options</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="67"/>
        <source>Programm starten...</source>
        <translation>Starting program...</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="92"/>
        <source>Programmstart und Key Cards einstellen</source>
        <translation>Set up program start and key cards</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="81"/>
        <source>Protokoll</source>
        <translation>Log</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="102"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="68"/>
        <source>Version der Tabellen überprüfen...</source>
        <translation>Checking the version of the tables...</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="66"/>
        <source>Vorlan</source>
        <translation>Vorlan</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="78"/>
        <source>Werkarten</source>
        <translation>Value cards</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLMain.cpp" line="96"/>
        <source>Zeigt Informationen über die Applikation an.</source>
        <translation>Shows information about the application.</translation>
    </message>
</context>
<context>
    <name>VRLProgram</name>
    <message>
        <location filename="../app/shell/VRLProgram.cpp" line="29"/>
        <source>Anmeldung ohne Vorgaben</source>
        <translation>Login without defaults</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLProgram.cpp" line="26"/>
        <source>Datenbank reorganisieren</source>
        <translation>Reorganise database</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLProgram.cpp" line="27"/>
        <source>Erstellt und erweitert die Tabellen der Datenbank beim Start in jedem Fall.</source>
        <translation>Creates and extends the database's tables at every start.</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLProgram.cpp" line="30"/>
        <source>Jede Anmeldung beginnt mit leerem Benutzernamen und Kennwort.</source>
        <translation>Every login starts with an empty user name and password.</translation>
    </message>
</context>
<context>
    <name>VRLSettings</name>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="34"/>
        <source>An diese Adresse geht die Email an den Kundensupport.</source>
        <translation>The e-mail to customer support goes to this address.</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="30"/>
        <source>Berichte</source>
        <translation>Reports</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="37"/>
        <source>Bildschirm</source>
        <translation>Screen</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="24"/>
        <source>Daten</source>
        <translation>Data</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="26"/>
        <source>Datenbankserver</source>
        <translation>Database server</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="44"/>
        <source>Der Ordner für alle Benutzer "%0:s" existiert nicht. Ihre Daten werden deshalb in Ihrem eigenen Ordner "%1:s" gespeichert (Datenbank "%2:s"), den nur Sie verwenden. Damit die Benutzer dieses Computers eine Datenbank teilen, legt der Administrator den Ordner für alle Benutzer als Ordner ihrer Gruppe an, zum Beispiel für die Gruppe "vorlan" mit: install -d -m 2770 -g vorlan %3:s</source>
        <translation>The folder for all users "%0:s" does not exist. Your data are therefore kept in your own folder "%1:s" (database "%2:s"), which only you use. So that the users of this computer share one database, the administrator sets up the folder for all users as a folder of their group, for example for the group "vorlan" with: install -d -m 2770 -g vorlan %3:s</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="39"/>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="41"/>
        <source>Die Datenbank "%0:s" wurde nicht gefunden. Es wird die Datenbank "%1:s" verwendet.</source>
        <translation>The database "%0:s" was not found. The database "%1:s" is used.</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="43"/>
        <source>Die Datenbank "%s" konnte nicht angelegt werden.</source>
        <translation>The database "%s" could not be created.</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="27"/>
        <source>Die gemeinsame Datenbank mehrerer Arbeitsplätze auf einem PostgreSQL-Server; ohne Datenbanknamen wird die Datenbankdatei verwendet.</source>
        <translation>The shared database of several workstations on a PostgreSQL server; without a database name the database file is used.</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="36"/>
        <source>Druckausgabe</source>
        <translation>Print output</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="38"/>
        <source>Drucker</source>
        <translation>Printer</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="33"/>
        <source>Email-Adresse</source>
        <translation>E-mail address</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="32"/>
        <source>Kundensupport</source>
        <translation>Customer support</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="31"/>
        <source>Pfad</source>
        <translation>Path</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="25"/>
        <source>SQLite-Dateien (*.db)|*.db</source>
        <translation>SQLite files (*.db)|*.db</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="23"/>
        <source>Vorlan</source>
        <translation>Vorlan</translation>
    </message>
    <message>
        <location filename="../app/shell/VRLSettings.cpp" line="40"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>VZugCards</name>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="23"/>
        <source>Abbuchwert</source>
        <translation>Debit value</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="85"/>
        <source>Anzahl Blöcke</source>
        <translation>Number of blocks</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="18"/>
        <source>Anzahl Ladungen</source>
        <translation>Number of loads</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="29"/>
        <source>Backup Abbuchwert</source>
        <translation>Backup debit value</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="24"/>
        <source>Backup Anzahl Ladungen</source>
        <translation>Backup number of loads</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="26"/>
        <source>Backup Kartenwert 1</source>
        <translation>Backup card value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="27"/>
        <source>Backup Kartenwert 2</source>
        <translation>Backup card value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="28"/>
        <source>Backup Kartenwert 3</source>
        <translation>Backup card value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="32"/>
        <source>Backup Ladecode</source>
        <translation>Backup load code</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="25"/>
        <source>Backup Waschküchennummer</source>
        <translation>Backup laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="65"/>
        <source>Card System</source>
        <translation>Card System</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="73"/>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="74"/>
        <source>Datum und Uhrzeit</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="67"/>
        <source>Datum vom letzten Block</source>
        <translation>Date of the last block</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="82"/>
        <source>Kartenguthaben</source>
        <translation>Card credit</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="83"/>
        <source>Kartenguthaben Backup</source>
        <translation>Card credit backup</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="75"/>
        <source>Kartenguthaben in Währungseinheiten.</source>
        <translation>Card credit in currency units.</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="20"/>
        <source>Kartenwert 1</source>
        <translation>Card value 1</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="21"/>
        <source>Kartenwert 2</source>
        <translation>Card value 2</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="22"/>
        <source>Kartenwert 3</source>
        <translation>Card value 3</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="79"/>
        <source>Kreditdatum</source>
        <translation>Credit date</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="31"/>
        <source>Ladecode</source>
        <translation>Load code</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="87"/>
        <source>Mifare Classic 1K V-ZUG-Karte</source>
        <translation>Mifare Classic 1K V-ZUG card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="88"/>
        <source>Mifare Classic 4K V-ZUG-Karte</source>
        <translation>Mifare Classic 4K V-ZUG card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="34"/>
        <source>P-01 Waschküchennummer</source>
        <translation>P-01 Laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="35"/>
        <source>P-02 Zeiteinheit Gerät 1 [Min.]</source>
        <translation>P-02 Time unit device 1 [min.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="36"/>
        <source>P-03 Tarif Gerät 1 [Rp.]</source>
        <translation>P-03 Tariff device 1 [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="37"/>
        <source>P-04 Längste Programmdauer Gerät 1 [Min.]</source>
        <translation>P-04 Longest program duration device 1 [min.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="38"/>
        <source>P-05 Zeiteinheit Gerät 2 [Min.]</source>
        <translation>P-05 Time unit device 2 [min.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="39"/>
        <source>P-06 Tarif Gerät 2 [Rp.]</source>
        <translation>P-06 Tariff device 2 [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="40"/>
        <source>P-07 Längste Programmdauer Gerät 2 [Min.]</source>
        <translation>P-07 Longest program duration device 2 [min.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="41"/>
        <source>P-08 Ladebetrag [Rp.]</source>
        <translation>P-08 Load amount [Rp.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="42"/>
        <source>P-09 Ladeberechtigungscode</source>
        <translation>P-09 Load authorisation code</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="43"/>
        <source>P-11 Abschaltwartezeit Gerät 1 [Sek.]</source>
        <translation>P-11 Switch-off wait device 1 [sec.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="44"/>
        <source>P-12 Abschaltwartezeit Gerät 2 [Sek.]</source>
        <translation>P-12 Switch-off wait device 2 [sec.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="45"/>
        <source>P-13 Stromansprechschwelle Gerät 1 [mA]</source>
        <translation>P-13 Current response threshold device 1 [mA]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="46"/>
        <source>P-14 Stromansprechschwelle Gerät 2 [mA]</source>
        <translation>P-14 Current response threshold device 2 [mA]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="47"/>
        <source>P-15 Einschaltwartezeit Gerät 1 [Sek.]</source>
        <translation>P-15 Switch-on wait device 1 [sec.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="48"/>
        <source>P-16 Einschaltwartezeit Gerät 2 [Sek.]</source>
        <translation>P-16 Switch-on wait device 2 [sec.]</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="49"/>
        <source>P-17 Spracheinstellung</source>
        <translation>P-17 Language setting</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="50"/>
        <source>P-18 Signalton</source>
        <translation>P-18 Beep</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="66"/>
        <source>Seriennummer</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="76"/>
        <source>Seriennummer, eindeutige Nummer zur Identifizierung des Gerätes.</source>
        <translation>Serial number, a unique number that identifies the device.</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="81"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="80"/>
        <source>Transaktion</source>
        <translation>Transaction</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="52"/>
        <source>User 4 V-ZUG</source>
        <translation>User 4 V-ZUG</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="70"/>
        <source>V-ZUG</source>
        <translation>V-ZUG</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="58"/>
        <source>V-ZUG Cash-Init Card</source>
        <translation>V-ZUG Cash-Init Card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="62"/>
        <source>V-ZUG Collector Card</source>
        <translation>V-ZUG collector card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="86"/>
        <source>V-ZUG HWT-Karte</source>
        <translation>V-ZUG HWT card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="55"/>
        <source>V-ZUG Ladekarte</source>
        <translation>V-ZUG load card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="71"/>
        <source>V-ZUG MF</source>
        <translation>V-ZUG MF</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="56"/>
        <source>V-ZUG Parameterkarte</source>
        <translation>V-ZUG parameter card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="63"/>
        <source>V-ZUG Service Testprogramm</source>
        <translation>V-ZUG service test program</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="60"/>
        <source>V-ZUG Servicekarte</source>
        <translation>V-ZUG service card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="57"/>
        <source>V-ZUG Verwaltungskarte</source>
        <translation>V-ZUG administration card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="54"/>
        <source>V-ZUG Wertkarte</source>
        <translation>V-ZUG value card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="59"/>
        <source>V-ZUG Zählerstandskarte</source>
        <translation>V-ZUG meter reading card</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="19"/>
        <source>Waschküchennummer</source>
        <translation>Laundry number</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="14"/>
        <source>Waschküchennummer, verhindert die Verwedung von Karten an Systemen mit unterschiedlicher Nummer.</source>
        <translation>Laundry number; prevents the use of cards on systems with a different number.</translation>
    </message>
    <message>
        <location filename="../cards/families/VZugCards.cpp" line="68"/>
        <source>Zeiger zum letzten Servicedatenblock</source>
        <translation>Pointer to the last service data block</translation>
    </message>
</context>
<context>
    <name>ValueCard</name>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="27"/>
        <source>%s schreiben</source>
        <translation>%s to write</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="26"/>
        <source>Aktueller %s auf der Karte</source>
        <translation>Current %s on the card</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="28"/>
        <source>Auswahl der Lade- und Löschaktionen</source>
        <translation>Choice of load and clear actions</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="25"/>
        <source>Die Karte im Kartenleser ist keine Wertkarte.</source>
        <translation>The card in the reader is not a value card.</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="24"/>
        <source>Die Karte im Kartenleser konnte nicht gelesen werden.</source>
        <translation>The card in the reader could not be read.</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="33"/>
        <source>Die Karte wurde während der Rückfrage gewechselt oder entfernt. Es wurde nichts gelöscht.</source>
        <translation>The card was changed or removed while the question was open. Nothing was cleared.</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="22"/>
        <source>Eine Karte steckt im Kartenleser. Stecken Sie sie neu ein, um sie anzuzeigen.</source>
        <translation>A card is in the reader. Insert it again to show it.</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="29"/>
        <source>Karte löschen</source>
        <translation>Clear card</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="30"/>
        <source>Karte löschen / entladen</source>
        <translation>Clear / unload card</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="38"/>
        <source>Karte uneinheitlich (%u)</source>
        <translation>Card inconsistent (%u)</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="21"/>
        <source>Keine Karte gefunden. Bitte Karte einstecken.</source>
        <translation>No card found. Please insert a card.</translation>
    </message>
    <message>
        <location filename="../app/cardui/ValueCard.cpp" line="31"/>
        <source>Sind Sie sicher, dass Sie die Daten auf der Karte endgültig löschen wollen?</source>
        <translation>Are you sure you want to erase the data on the card for good?</translation>
    </message>
</context>
<context>
    <name>VorlanProtocol</name>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="23"/>
        <source>%0:s mit %1:f %2:s</source>
        <translation>%0:s of %1:f %2:s</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="26"/>
        <source>Der gewählte Eintrag '%s' ist ungeklärt: Das Schreiben seiner Karte wurde unterbrochen, und die Karte wurde seither nicht wieder eingesteckt. Wird er gelöscht, wird er auch dann nicht mehr geklärt, wenn die Karte wieder eingesteckt wird: Ein Betrag, der auf der Karte ist, bleibt unverbucht. Soll er wirklich gelöscht werden?</source>
        <translation>The selected entry '%s' is undecided: the writing of its card was interrupted, and the card has not been put in since. Once deleted, it is not decided even when the card is put in again: an amount that is on the card stays unbooked. Really delete it?</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="32"/>
        <source>Für eine ungeklärte Ladung wird keine Quittung gedruckt: Es ist noch nicht bekannt, ob sie auf der Karte ist. Stecken Sie die Karte ein; beim Lesen wird die Ladung geklärt.</source>
        <translation>No receipt is printed for an undecided load: it is not known yet whether it is on the card. Put the card in; reading it decides the load.</translation>
    </message>
    <message>
        <location filename="../app/reports/VorlanProtocol.cpp" line="24"/>
        <source>Soll der gewählte Eintrag '%s' wirklich gelöscht werden?</source>
        <translation>Do you really want to delete the selected entry '%s'?</translation>
    </message>
</context>
<context>
    <name>WashCards</name>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="21"/>
        <source>Das Programm %0:d hat %1:d Module; ein Programm fasst höchstens %2:d.</source>
        <translation>Program %0:d has %1:d modules; a program holds at most %2:d.</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="25"/>
        <source>Das Waschniveau %0:d im Programm %1:d ist größer als 15.</source>
        <translation>The wash level %0:d in program %1:d is greater than 15.</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="17"/>
        <source>Das Waschprogramm hat keinen Inhalt, der sich speichern lässt; die Datei "%0:s" bleibt unverändert.</source>
        <translation>The wash program has no content that can be saved; the file "%0:s" stays unchanged.</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="27"/>
        <source>Der Programmdatensatz %0:d nennt %1:d Module; ein Programm fasst höchstens %2:d.</source>
        <translation>Program record %0:d names %1:d modules; a program holds at most %2:d.</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="20"/>
        <source>Die Datei "%0:s" kann nicht geschrieben werden: %1:s</source>
        <translation>The file "%0:s" cannot be written: %1:s</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="16"/>
        <source>Die Datei "%0:s" kann nicht geöffnet werden.</source>
        <translation>The file "%0:s" cannot be opened.</translation>
    </message>
    <message>
        <location filename="../cards/families/MultiWashCard.cpp" line="18"/>
        <source>Die FLW-Tabelle fasst %0:d Einträge; die Programme der Karte brauchen %1:d.</source>
        <translation>The FLW table holds %0:d entries; the card's programs need %1:d.</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="29"/>
        <source>Ein FLW-Datensatz hat %0:d statt %1:d Bytes.</source>
        <translation>An FLW record has %0:d instead of %1:d bytes.</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="26"/>
        <source>Ein Programmdatensatz hat %0:d statt %1:d Bytes.</source>
        <translation>A program record has %0:d instead of %1:d bytes.</translation>
    </message>
    <message>
        <location filename="../cards/families/MultiWashCard.cpp" line="15"/>
        <source>FLW-Daten löschen</source>
        <translation>Clear FLW data</translation>
    </message>
    <message>
        <location filename="../cards/families/MultiWashCard.cpp" line="17"/>
        <source>FLW-Funktion</source>
        <translation>FLW function</translation>
    </message>
    <message>
        <location filename="../cards/families/MultiWashCard.cpp" line="14"/>
        <source>Kartenbezeichnung</source>
        <translation>Card name</translation>
    </message>
    <message>
        <location filename="../cards/families/MultiWashCard.cpp" line="16"/>
        <source>Maschinengeneration</source>
        <translation>Machine generation</translation>
    </message>
    <message>
        <location filename="../cards/families/SpiritPrograms.cpp" line="23"/>
        <source>Phase %0:d des Programms %1:d dauert %2:d Minuten; höchstens 255 sind möglich.</source>
        <translation>Phase %0:d of program %1:d lasts %2:d minutes; at most 255 are possible.</translation>
    </message>
    <message>
        <location filename="../cards/families/MultiWashCard.cpp" line="13"/>
        <source>Schulthess Multi Wash-Card</source>
        <translation>Schulthess multi wash card</translation>
    </message>
</context>
</TS>
