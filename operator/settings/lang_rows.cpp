// The compiled English and Czech texts. A Czech text keeps every printf
// placeholder, question-button prefix ("#0 ", "#c0xff000000 "), "@" symbol, "|"
// separator and file-filter pattern after "\t" of its English text: the code
// that uses a row parses them the same in both languages.
#include "operator/settings/lang_table.h"

// The language names in the order of the texts within each LANG_ROWS pair: the first name belongs
// to the text at the even position, the second to the one after it. The null entry marks the end
// of the list; a new language needs a new name here and one more text in every row.
const char* const LANG_NAMES[] = {"English", "Česky", nullptr};

// One string of "|"-separated fields that alternate between keys and the action they trigger, nine
// pairs in all. Within a key field several keys are separated by ";" with their spaces kept, as in
// " 0 ; C ;Backspace;@<-", so a translation replaces only the action fields and keeps the key
// fields, the separators and the field count. The same array serves as the English text of its row
// and as KEYBOARD_HELP_TEXT.
static constexpr char kKeyboardHelp[] =
    "@->|Show next subtitle|Space|Show next subtitle or start playing timed subtitles"
    "| 0 ; C ;Backspace;@<-|Hide subtitle|@2<-|Browse subtitles up|@2->|Browse subtitles down"
    "|Enter; * |Mark/Unmark displayed subtitle|Left Mouse Button|Mark/Unmark subtitle"
    "|Right Mouse Button|Edit subtitle|Ctrl+Left Mouse Button|Display subtitle immediately";

static constexpr char kAbout[] =
    "<html><body><center>\n"
    "<h1>Lumora %i.%i</h1>\n"
    "<p><b>Live subtitles for theatre, opera and every other stage.</b></p>\n"
    "<p>Show each line on cue in the title area and on a projector,<br>\n"
    "time it, play it back and share it with every venue that follows your show.</p>\n"
    "<p>Copyright &copy; %i Brimwell</p>\n"
    "</center></body></html>\n";

// Two %i placeholders filled in order, then a newline that splits the text into two lines; the
// Czech text of its row keeps both placeholders and the newline.
static constexpr char kWelcome[] = "LUMORA %i.%i\nLive subtitles, right on cue.";

// These three pointers point at the very arrays used as English texts in LANG_ROWS, so the
// template the code formats and the English text of its row are one copy: editing a named array
// changes both, while editing the copy in a row by hand is not possible because the row holds the
// pointer.
const char* const KEYBOARD_HELP_TEXT = kKeyboardHelp;
const char* const ABOUT_TEMPLATE = kAbout;
const char* const WELCOME_TEMPLATE = kWelcome;

// A flat list of pairs: an English text at each even position and its Czech text right after it,
// so dropping or adding one text shifts every later pair into the wrong language; the final null
// pair ends the table. Rows whose two texts are the same, such as "Server:" or "Auto", still need
// both entries. Question-button rows hold "|"-separated buttons, each starting with a "#" number
// and a colour prefix; the number need not follow the button order, as the unsaved-changes row
// lists #0, #2, #1, so a translation keeps each prefix with its own button. File-filter rows hold
// one filter per line, a name, a tab and a pattern. The option descriptions that CommandLine
// passes to tr appear here word for word as English texts.
const char* const LANG_ROWS[] = {
    "Left Mouse Button - Mark subtitle\nRight Mouse Button - Edit subtitle\n"
    "Ctrl+Left Mouse Button - Display subtitle",
    "Levé tlačítko myši - označit titulek\nPravé tlačítko myši - upravit titulek\n"
    "Ctrl+levé tlačítko myši - zobrazit titulek",

    "On Top", "Nahoře", "Fullscreen", "Celá obrazovka",
    "Received subtitles are delayed by this number of seconds.",
    "Přijaté titulky se zobrazí o tolik sekund později.", "Connect", "Připojit",
    "Delay subtitles:", "Zpoždění titulků:", "Server:", "Server:", "Login:", "Uživatel:",
    "Password:", "Heslo:", "Venue:", "Místo:", "Panic!", "Panika!",
    "Find current subtitle from other clickers if there are any.",
    "Najít aktuální titulek podle ostatních operátorů, pokud nějací jsou.",
    "Address of the server to connect to.", "Adresa serveru, ke kterému se chcete připojit.",
    "Short description of where you are connecting from.",
    "Krátký popis místa, odkud se připojujete.", "Connect to a server.", "Připojit se k serveru.",
    "Cancel", "Zrušit", "Give up trying to connect.", "Přestat se pokoušet o připojení.",
    "Connecting thru WWW...", "Připojuji přes WWW...", "Connecting...", "Připojuji...",
    "Disconnect", "Odpojit", "Disconnect from the server.", "Odpojit se od serveru.", "Connected",
    "Připojeno", "Connected thru WWW", "Připojeno přes WWW", "Don't wait for server",
    "Nečekat na server", "Don't wait for the server and disconnect now.",
    "Nečekat na server a hned se odpojit.", "Disconnecting...", "Odpojuji...", "Projector",
    "Projektor", "Open a separate subtitle window.", "Otevřít samostatné okno s titulky.",
    "Make the separate subtitle window fullscreen.",
    "Zobrazit samostatné okno s titulky na celou obrazovku.",
    "Put the title at the top\nof the separate subtitle window.",
    "Umístit titulek nahoru\nv samostatném okně s titulky.",
    "The projector will make the controls invisible!\nDo you want to make it fullscreen anyway?\n"
    "(If you do, you can close it by pressing ESC.)",
    "Projektor zakryje ovládací prvky!\nChcete ho přesto zobrazit na celou obrazovku?\n"
    "(Pokud ano, zavřete ho klávesou ESC.)",
    "#0 #c0xff000000 Make it fullscreen!|#1 #c0x0000ff00 Do nothing",
    "#0 #c0xff000000 Na celou obrazovku!|#1 #c0x0000ff00 Zpátky", "Attention!", "Pozor!",
    "CANCEL|OK", "ZRUŠIT|OK", "Reset", "Výchozí", "Load", "Načíst", "Save", "Uložit", "Off",
    "Vypnuto", "On", "Zapnuto", "Auto", "Auto", "#@@*+-", "@@*+-", "Play or pause timed subtitles.",
    "Spustit nebo pozastavit časované titulky.", "Skip 0.1 second forward.",
    "Posunout o 0,1 sekundy dopředu.", "Rewind 0.1 second.", "Vrátit o 0,1 sekundy zpět.",
    "Skip 1 second forward.", "Posunout o 1 sekundu dopředu.", "Rewind 1 second.",
    "Vrátit o 1 sekundu zpět.", "Skip 5 seconds forward.", "Posunout o 5 sekund dopředu.",
    "Rewind 5 seconds.", "Vrátit o 5 sekund zpět.",
    "Size: ", "Velikost: ", "Border: ", "Okraj: ", "Test", "Zkouška", "Color", "Barva", "Font",
    "Písmo", "Ok", "OK", "Play", "Přehrát", "Speed", "Rychlost",
    "Browse subtitles up without displaying any.", "Procházet titulky nahoru bez zobrazování.",
    "Browse subtitles down without displaying any.", "Procházet titulky dolů bez zobrazování.",
    "Show or hide manual controls.", "Zobrazit nebo skrýt ruční ovládání.",
    "Show/hide speed controls.", "Zobrazit/skrýt ovládání rychlosti.",
    "Slow down or speed up the subtitles.\n1.0 is the normal speed.",
    "Zpomalit nebo zrychlit titulky.\n1.0 je normální rychlost.", "Set subtitle speed to 1.",
    "Nastavit rychlost titulků na 1.", "Pause", "Pauza",
    "There are unsaved changes in the subtitles!", "V titulcích jsou neuložené změny!",
    "#0 #c0xff000000 Quit and lose changes|#2 #c0x0000ff00 Save subtitles"
    "|#1 #c0x0000ff00 Do nothing",
    "#0 #c0xff000000 Ukončit a změny zahodit|#2 #c0x0000ff00 Uložit titulky"
    "|#1 #c0x0000ff00 Zpátky",
    "Do you really want to quit?", "Opravdu chcete program ukončit?",
    "#0 #c0xff000000 Quit|#1 #c0x0000ff00 Don't Quit",
    "#0 #c0xff000000 Ukončit|#1 #c0x0000ff00 Neukončovat", "Oops!", "Jejda!",
    "No files could be opened.", "Žádný soubor nešlo otevřít.", "Uh huh.", "Aha.",
    "These files could not be loaded:", "Tyto soubory nešlo načíst:", "Problem!", "Problém!",
    "#0 #c0xff000000 Cancel|#1 #c0x0000ff00 Continue anyway",
    "#0 #c0xff000000 Zrušit|#1 #c0x0000ff00 Přesto pokračovat", "Failed to merge subtitles!",
    "Titulky se nepodařilo sloučit!", "#0 #c0xff000000 Lose changes|#1 #c0x0000ff00 Save subtitles",
    "#0 #c0xff000000 Zahodit změny|#1 #c0x0000ff00 Uložit titulky",
    "Lumora Color Config\t*.vxp\nAll files\t*", "Paleta barev\t*.vxp\nAll files\t*",
    "Keyboard Controls", "Ovládání klávesnicí",

    kKeyboardHelp,
    "@->|Zobrazit další titulek|Mezerník|Zobrazit další titulek nebo spustit časované titulky"
    "| 0 ; C ;Backspace;@<-|Skrýt titulek|@2<-|Procházet titulky nahoru"
    "|@2->|Procházet titulky dolů"
    "|Enter; * |Označit/odznačit zobrazený titulek|Levé tlačítko myši|Označit/odznačit titulek"
    "|Pravé tlačítko myši|Upravit titulek|Ctrl+levé tlačítko myši|Okamžitě zobrazit titulek",

    "About Lumora", "O programu Lumora", "Find @2->", "Najít @2->", "@2<-", "@2<-", "Show",
    "Zobrazit", "Go to #", "Přejít na č.", "Search for text in the subtitles.",
    "Hledat text v titulcích.", "Backward search for text in the subtitles.",
    "Hledat text v titulcích směrem zpět.",
    "Press this button and then \"Find\"\nto look for marked subtitles.\n"
    "Press this button twice to clear the text box.",
    "Stiskněte toto tlačítko a potom „Najít“,\nchcete-li hledat označené titulky.\n"
    "Dvojím stisknutím tohoto tlačítka vymažete textové pole.",
    "Shows the text in the box above as a subtitle.", "Zobrazí text z pole nahoře jako titulek.",
    "Shows a sample text as a subtitle.", "Zobrazí ukázkový text jako titulek.",
    "Go to subtitle of the number typed in the text box.",
    "Přejde na titulek s číslem zadaným v textovém poli.", "Failed to create web tunnel :(\n",
    "Nepodařilo se vytvořit webový tunel :(\n", "Web tunnel failed to start :(\n",
    "Webový tunel se nepodařilo spustit :(\n", "Failed to create network node :(\n",
    "Nepodařilo se vytvořit síťový uzel :(\n",

    kWelcome, "LUMORA %i.%i\nŽivé titulky vždy ve správnou chvíli.",

    "show usage information", "zobrazit nápovědu k použití", "input file", "vstupní soubor",
    "output file", "výstupní soubor",
    "Convert the color marks (*@+-~^`) in the input file to tags used in .srt.",
    "Převést barevné značky (*@+-~^`) ve vstupním souboru na tagy formátu .srt.",
    "Start in non-fullscreen mode.", "Spustit v okně, ne na celé obrazovce.",
    "network server address", "adresa síťového serveru", "login user name", "přihlašovací jméno",
    "network venue name of this instance", "název místa, odkud se tato instance připojuje",
    "network password", "heslo k síti", "protocol version (1 or 2)", "verze protokolu (1 nebo 2)",
    "No input file.", "Chybí vstupní soubor.", "There are unsaved recorded subtitles!",
    "Nahrané titulky nejsou uložené!",
    "#0 #c0xff000000 Discard|#1 #c0x00ff0000 Save|#2 #c0x0000ff00 Cancel",
    "#0 #c0xff000000 Zahodit|#1 #c0x00ff0000 Uložit|#2 #c0x0000ff00 Zrušit", "Rec", "Nahrát",
    "Clear", "Smazat", "Start or pause recording timed subtitles.",
    "Spustit nebo pozastavit nahrávání časovaných titulků.", "Save recorded timed subtitles.",
    "Uložit nahrané časované titulky.", "Forget what's been recorded.",
    "Zahodit vše, co bylo nahráno.", "Number of recorded subtitles.", "Počet nahraných titulků.",
    "Reset the timecode to 00:00:00,000.", "Vynulovat časový kód na 00:00:00,000.",
    "Recorded:", "Nahráno:", "Open Subtitles", "Otevřít titulky", "Save Subtitles",
    "Uložit titulky", "Quit", "Konec", "Text Settings", "Nastavení textu", "Options", "Možnosti",
    "Net", "Síť", "Recorder", "Nahrávání", "Spaces", "Mezery", "Load new subtitles.",
    "Načíst nové titulky.", "Save the current subtitles\nincluding all markings and edits.",
    "Uložit současné titulky\nvčetně všech označení a úprav.", "End this program.",
    "Ukončit program.", "Set the size, color, font\nand position of the displayed subtitles.",
    "Nastavit velikost, barvu, písmo\na umístění zobrazených titulků.",
    "Set the language, fullscreen mode\nand orientation of the user interface.",
    "Nastavit jazyk, režim celé obrazovky\na uspořádání uživatelského rozhraní.",
    "Show more / less.", "Zobrazit více / méně.", "Show newtwork settings.",
    "Zobrazit nastavení sítě.",
    "Show settings for a separate\nsubtitle window useful with a projector.",
    "Zobrazit nastavení samostatného\nokna s titulky pro projektor.",
    "Show the subtitle-timing recorder.", "Zobrazit nahrávání časování titulků.",
    "If checked, a blank screen is displayed\nafter each subtitle.",
    "Je-li zaškrtnuto, zobrazí se\npo každém titulku prázdná obrazovka.",
    "Choose a name for the subtitles", "Zvolte název souboru s titulky",
    "Choose at most %d subtitle files to load.",
    "Vyberte titulkové soubory k nahrání (maximálně %d).", "Choose subtitles to load",
    "Vyberte titulky k načtení",
    "Plain or Timed Subtitles\t*.{txt,srt}\nPlain Subtitles\t*.txt\nTimed Subtitles\t*.srt\n"
    "All files\t*",
    "Prosté nebo časované titulky\t*.{txt,srt}\nProsté titulky\t*.txt\n"
    "Časované titulky\t*.srt\nVšechny soubory\t*",

    kAbout,
    "<html><body><center>\n"
    "<h1>Lumora %i.%i</h1>\n"
    "<p><b>Živé titulky pro divadlo, operu a každé jiné jeviště.</b></p>\n"
    "<p>Zobrazujte každý řádek přesně včas v titulkové ploše i na projektoru,<br>\n"
    "nahrajte jeho časování, přehrajte ho a sdílejte se všemi místy,"
    " která vaše představení sledují.</p>\n"
    "<p>Copyright &copy; %i Brimwell</p>\n"
    "</center></body></html>\n",

    "Show\nNext", "Další\nTitulek", "Clear\nScreen", "Prázdná\nObrazovka", "* Mark", "* Označit",
    "Display the next subtitle or a blank screen\ndepending on whether \"Spaces\" are checked.",
    "Zobrazit další titulek nebo prázdnou obrazovku\npodle toho, zda jsou zaškrtnuté „Mezery“.",
    "Clear the subtitle view.", "Vymazat zobrazený titulek.",
    "Mark the currently displayed subtitle\nwith an asterisk (*).",
    "Označit právě zobrazený titulek\nhvězdičkou (*).", "Controls", "Ovládání", "About",
    "O programu", "  *@@+-", "  *@@+-", "Show keyboard shortcuts.", "Zobrazit klávesové zkratky.",
    "Show information about this program.", "Zobrazit informace o tomto programu.",
    "Show settings for colored subtitles.", "Zobrazit nastavení barevných titulků.", "Use",
    "Použít",
    "Edit the subtitle text here\nand press \"Use\" when done\nor \"Cancel\" to discard your "
    "changes.\n"
    "An empty line splits the subtitle in two.\n",
    "Zde upravte text titulku\na nakonec stiskněte „Použít“,\n"
    "nebo „Zrušit“, chcete-li změny zahodit.\n"
    "Prázdný řádek rozdělí titulek na dva.\n",
    "Apply the edited text to the subtitle.", "Použít upravený text v titulku.",
    "Discard all changes and stop editing.", "Zahodit všechny změny a ukončit úpravy.",

    // Earlier forms of the About page and the keyboard help, kept so that texts
    // written against them still translate.
    "<html><body><center><h1>Lumora %i.%i</h1>\n"
    "<p>Subtitles for live performances.</p>\n"
    "<p>&copy; %i Brimwell</p></center></body></html>\n",
    "<html><body><center><h1>Lumora %i.%i</h1>\n"
    "<p>Titulky pro živá představení.</p>\n"
    "<p>&copy; %i Brimwell</p></center></body></html>\n",

    "<html><body><center><h2>Lumora %i.%i</h2>\n"
    "<p>Surtitles for the stage, shown one by one.</p>\n"
    "<p>&copy; %i Brimwell</p></center></body></html>\n",
    "<html><body><center><h2>Lumora %i.%i</h2>\n"
    "<p>Titulky pro jeviště, jeden po druhém.</p>\n"
    "<p>&copy; %i Brimwell</p></center></body></html>\n",

    "<html><body><center><h2>Lumora %i.%i</h2>\n"
    "<p>Subtitles and surtitles for live events.</p>\n"
    "<p>Made by Brimwell, %i.</p></center></body></html>\n",
    "<html><body><center><h2>Lumora %i.%i</h2>\n"
    "<p>Titulky pro živé akce.</p>\n"
    "<p>Vytvořil Brimwell, %i.</p></center></body></html>\n",

    "@->;Space|Show next subtitle| 0 ; C ;Backspace;@<-|Hide subtitle|@2<-|Browse subtitles up"
    "|@2->|Browse subtitles down|Enter; * |Mark/Unmark displayed subtitle"
    "|Left Mouse Button|Mark/Unmark subtitle|Right Mouse Button|Edit subtitle"
    "|Ctrl+Left Mouse Button|Display subtitle immediately",
    "@->;Mezerník|Zobrazit další titulek| 0 ; C ;Backspace;@<-|Skrýt titulek"
    "|@2<-|Procházet titulky nahoru|@2->|Procházet titulky dolů"
    "|Enter; * |Označit/odznačit zobrazený titulek"
    "|Levé tlačítko myši|Označit/odznačit titulek|Pravé tlačítko myši|Upravit titulek"
    "|Ctrl+levé tlačítko myši|Okamžitě zobrazit titulek",

    "<html><body><center><h1>Lumora %i.%i</h1>\n"
    "<p>Live subtitles, shared between venues.</p>\n"
    "<p>&copy; %i Brimwell</p></center></body></html>\n",
    "<html><body><center><h1>Lumora %i.%i</h1>\n"
    "<p>Živé titulky sdílené mezi místy.</p>\n"
    "<p>&copy; %i Brimwell</p></center></body></html>\n",

    "Text\t*.txt\nAll files\t*", "Text\t*.txt\nVšechny soubory\t*", "unsaved_subtitles.txt",
    "neuložené_titulky.txt", "Number Subtitles", "Očíslovat titulky", "Full Screen",
    "Celá obrazovka", "Make the separate subtitle window full screen.",
    "Zobrazit samostatné okno s titulky přes celou obrazovku.", "Show more.", "Zobrazit více.",
    "Show settings for a separate\ntitle window useful for a second display .",
    "Zobrazit nastavení samostatného\nokna s titulky pro druhý displej.",
    "Delay received subtitles by this number of seconds.",
    "Zpozdit přijaté titulky o tento počet sekund.",

    "@->;Space|Show next subtitle| 0 ; C ;Backspace;@<-|Hide subtitle"
    "|Enter; * |Mark/Unmark displayed subtitle",
    "@->;Mezerník|Zobrazit další titulek| 0 ; C ;Backspace;@<-|Skrýt titulek"
    "|Enter; * |Označit/odznačit zobrazený titulek",

    nullptr, nullptr};
