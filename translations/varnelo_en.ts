<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>ProgramCommandLine</name>
    <message>
        <source>Użycie: %1</source>
        <translation>Usage: %1</translation>
    </message>
    <message>
        <source>[opcje]</source>
        <translation>[options]</translation>
    </message>
    <message>
        <source>Opcje:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>Argumenty:</source>
        <translation>Arguments:</translation>
    </message>
    <message>
        <source>Wyświetla pomoc o opcjach wiersza poleceń.</source>
        <translation>Displays help on commandline options.</translation>
    </message>
    <message>
        <source>Wyświetla pomoc razem z opcjami Qt.</source>
        <translation>Displays help including Qt specific options.</translation>
    </message>
    <message>
        <source>Wyświetla nazwę i wersję programu.</source>
        <translation>Displays version information.</translation>
    </message>
    <message>
        <source>Nieznana opcja &apos;%1&apos;.</source>
        <translation>Unknown option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Nieznane opcje: %1.</source>
        <translation>Unknown options: %1.</translation>
    </message>
    <message>
        <source>Brak wartości po &apos;%1&apos;.</source>
        <translation>Missing value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Nieoczekiwana wartość po &apos;%1&apos;.</source>
        <translation>Unexpected value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Nieoczekiwany argument &apos;%1&apos;.</source>
        <translation>Unexpected argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Nieobsługiwana opcja &apos;%1&apos;: okna są układane tylko od lewej do prawej.</source>
        <translation>Unsupported option &apos;%1&apos;: the windows are laid out from left to right only.</translation>
    </message>
    <message>
        <source>Pokazuje, ile miejsca na dysku zajmuje katalog.</source>
        <translation>Shows how much disk space a directory takes.</translation>
    </message>
    <message>
        <source>KATALOG</source>
        <translation>DIR</translation>
    </message>
    <message>
        <source>Katalog, w którym program się otwiera; domyślnie bieżący.</source>
        <translation>The directory to start in; by default the current directory.</translation>
    </message>
    <message>
        <source>Pokazuje każdy rozmiar jako miejsce zajęte na dysku, tak jak liczy je du, zamiast rozmiaru plików (&quot;Rozmiar na dysku&quot; w menu widoku).</source>
        <translation>Shows every size as the space it takes on disk, as du counts it, instead of the listed size (the view menu&apos;s &quot;Size on disk&quot;).</translation>
    </message>
    <message>
        <source>dysk nie odpowiada</source>
        <translation>the disk does not answer</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Nazwa podkatalogu</source>
        <translation>Subdirectory name</translation>
    </message>
    <message>
        <source>Rozmiar</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Rozmiar Katalogu </source>
        <translation>Directory size </translation>
    </message>
    <message>
        <source>Reszta Dysku </source>
        <translation>Rest of the drive </translation>
    </message>
    <message>
        <source>Otwarty katalog</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Dysk twardy</source>
        <translation>Hard disk</translation>
    </message>
    <message>
        <source>Dysk :</source>
        <translation>Drive :</translation>
    </message>
    <message>
        <source>Bieżący katalog :</source>
        <translation>Current directory :</translation>
    </message>
    <message>
        <source>Lista podkatalogów :</source>
        <translation>Subdirectories :</translation>
    </message>
    <message>
        <source>o programie</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Po zaznaczeniu tej opcji proram będzie wyświetlał rozmiary podkatalogu po kliknięciu na wybrany podkatalog.</source>
        <translation>When this option is ticked, clicking a subdirectory shows its size at once.</translation>
    </message>
    <message>
        <source>Nazwa katalogu :</source>
        <translation>Directory name :</translation>
    </message>
    <message>
        <source>Katalog zajmuje :</source>
        <translation>Directory size :</translation>
    </message>
    <message>
        <source>Plików w katalogu :</source>
        <translation>Number of files :</translation>
    </message>
    <message>
        <source>Podkatalogów w katalogu :</source>
        <translation>Number of subdirectories :</translation>
    </message>
    <message>
        <source>Całkowita pojemność dysku :</source>
        <translation>Total drive capacity :</translation>
    </message>
    <message>
        <source>Procent zajętego miejsca przez katalog :</source>
        <translation>Directory&apos;s share of the drive :</translation>
    </message>
    <message>
        <source>Ilość wolnego miejsca na dysku :</source>
        <translation>Free space on the drive :</translation>
    </message>
    <message>
        <source>Pokaż rozmiar katalogu</source>
        <translation>Show directory size</translation>
    </message>
    <message>
        <source>Widok :</source>
        <translation>View :</translation>
    </message>
    <message>
        <source>Wykres</source>
        <translation>Pie chart</translation>
    </message>
    <message>
        <source>Lista podkatalogów</source>
        <translation>Subdirectory list</translation>
    </message>
    <message>
        <source>Wykres podkatalogów</source>
        <translation>Subdirectory chart</translation>
    </message>
    <message>
        <source>Katalog %1:</source>
        <translation>Directory %1:</translation>
    </message>
    <message>
        <source>plików: %1</source>
        <translation>files: %1</translation>
    </message>
    <message>
        <source>podkatalogów: %1</source>
        <translation>subdirectories: %1</translation>
    </message>
    <message>
        <source>%1 dysku</source>
        <translation>%1 of the drive</translation>
    </message>
    <message>
        <source>Pomiar przerwany.</source>
        <translation>Measuring stopped.</translation>
    </message>
    <message>
        <source>Katalogi, których nie udało się odczytać: %1</source>
        <translation>Directories that could not be read: %1</translation>
    </message>
    <message>
        <source>Wpisy, które zniknęły podczas pomiaru: %1</source>
        <translation>Entries that vanished while measuring: %1</translation>
    </message>
    <message>
        <source>Otwórz w menedżerze plików</source>
        <translation>Open in file manager</translation>
    </message>
    <message>
        <source>Rozmiar na dysku</source>
        <translation>Size on disk</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Copyright © %1 Zespół Varnelo</source>
        <translation>Copyright © %1 the Varnelo team</translation>
    </message>
    <message>
        <source>o programie</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Zespół Varnelo</source>
        <translation>The Varnelo team</translation>
    </message>
    <message>
        <source>Autor programu :</source>
        <translation>Author :</translation>
    </message>
    <message>
        <source>Opis programu :</source>
        <translation>Program description :</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>info</source>
        <translation>info</translation>
    </message>
    <message>
        <source>Nazwa katalogu : </source>
        <translation>Directory name : </translation>
    </message>
    <message>
        <source>Rozmiar :</source>
        <translation>Size :</translation>
    </message>
</context>
</TS>
