// The failure messages in every supported language. Each block holds the six
// texts in InstallMessage order: UnknownError, ErrorCode, ReinstallHint,
// DiskFull, AlreadyRunning, ExtractFailed. UnknownError has no final stop:
// the long form appends " (<ErrorCode>: <n>). <ReinstallHint>" to it.

#include "installer/i18n/message_table.h"

namespace vantile::i18n {

namespace {

// The first table entry, and the texts any key outside the table gets, such as "en" or "de-DE".
// Adjacent literals join with nothing between them, so the space inside a split sentence sits at
// the end of the earlier piece ("free at " + "least"). In the long form with code 5, UnknownError
// reads "Installation failed with an unknown error (Error code: 5). See the link below ...".
constexpr MessageTexts kEnglish = {
    "Installation failed with an unknown error",
    "Error code",
    "See the link below for instructions to perform an advanced reinstall.",
    "Installation failed because your local hard drive is full. Run Disk Cleanup to free at "
    "least 1 gigabyte of space, then run the installer again.",
    "Another installer is already running. Restart your computer and then try running the "
    "installer again.",
    "Unable to extract the application files.",
};

// Reached through the bare "ms" key, so every Malay region, "ms-MY" among them, lands here. Each
// block needs six texts: the array type would accept fewer and leave the rest empty, which the
// tests reject.
constexpr MessageTexts kMalay = {
    "Pemasangan gagal kerana ralat yang tidak diketahui",
    "Kod ralat",
    "Lihat pautan di bawah untuk mendapatkan arahan tentang cara melakukan pemasangan semula "
    "lanjutan.",
    "Pemasangan gagal kerana cakera keras setempat anda penuh. Jalankan Pembersihan Cakera untuk "
    "mengosongkan sekurang-kurangnya 1 gigabait ruang, kemudian jalankan pemasang sekali lagi.",
    "Pemasang lain sedang berjalan. Mulakan semula komputer anda, kemudian cuba jalankan pemasang "
    "sekali lagi.",
    "Tidak dapat mengekstrak fail aplikasi.",
};

// Only "da_DK" leads here; there is no bare "da", so a Danish name with another region gets
// English.
constexpr MessageTexts kDanish = {
    "Installationen mislykkedes på grund af en ukendt fejl",
    "Fejlkode",
    "Se linket nedenfor for at få en vejledning i at udføre en avanceret geninstallation.",
    "Installationen mislykkedes, fordi din lokale harddisk er fuld. Kør Diskoprydning for at "
    "frigøre mindst 1 gigabyte plads, og kør derefter installationsprogrammet igen.",
    "Et andet installationsprogram kører allerede. Genstart computeren, og prøv derefter at køre "
    "installationsprogrammet igen.",
    "Programfilerne kunne ikke udpakkes.",
};

// The bare "de" key catches "de-DE" and "de-AT" alike, because no de_REGION key exists to take
// precedence.
constexpr MessageTexts kGerman = {
    "Die Installation ist aufgrund eines unbekannten Fehlers fehlgeschlagen",
    "Fehlercode",
    "Über den folgenden Link finden Sie eine Anleitung für eine erweiterte Neuinstallation.",
    "Die Installation ist fehlgeschlagen, weil Ihre lokale Festplatte voll ist. Führen Sie die "
    "Datenträgerbereinigung aus, um mindestens 1 Gigabyte Speicherplatz freizugeben, und starten "
    "Sie das Installationsprogramm dann erneut.",
    "Es wird bereits ein anderes Installationsprogramm ausgeführt. Starten Sie Ihren Computer neu, "
    "und versuchen Sie dann erneut, das Installationsprogramm auszuführen.",
    "Die Anwendungsdateien konnten nicht entpackt werden.",
};

// Reached by "id" for any Indonesian region. The split literals add no line break, which the
// single-line check requires.
constexpr MessageTexts kIndonesian = {
    "Penginstalan gagal karena terjadi kesalahan yang tidak diketahui",
    "Kode kesalahan",
    "Lihat tautan di bawah ini untuk petunjuk melakukan penginstalan ulang tingkat lanjut.",
    "Penginstalan gagal karena hard drive lokal Anda penuh. Jalankan Pembersihan Disk untuk "
    "mengosongkan ruang minimal 1 gigabyte, lalu jalankan kembali penginstal.",
    "Penginstal lain sedang berjalan. Mulai ulang komputer Anda, lalu coba jalankan kembali "
    "penginstal.",
    "Tidak dapat mengekstrak file aplikasi.",
};

// Chosen only for "es_ES": select_locale prefers that region key over the bare "es", so every
// other Spanish region gets kSpanish.
constexpr MessageTexts kSpanishSpain = {
    "La instalación ha fallado debido a un error desconocido",
    "Código de error",
    "Consulta el enlace siguiente para obtener instrucciones sobre cómo realizar una "
    "reinstalación avanzada.",
    "La instalación ha fallado porque el disco duro local está lleno. Ejecuta el Liberador de "
    "espacio en disco para liberar al menos 1 gigabyte de espacio y, después, vuelve a ejecutar "
    "el instalador.",
    "Ya se está ejecutando otro instalador. Reinicia el ordenador y vuelve a intentar ejecutar el "
    "instalador.",
    "No se han podido extraer los archivos de la aplicación.",
};

// The wording for Spanish outside Spain, such as es-MX, which falls back to the language "es".
// Apart from ErrorCode its texts must differ from kSpanishSpain's, since the tests reject a text
// shared between blocks.
constexpr MessageTexts kSpanish = {
    "La instalación falló debido a un error desconocido",
    "Código de error",
    "Consulta el siguiente enlace para obtener instrucciones sobre cómo realizar una "
    "reinstalación avanzada.",
    "La instalación falló porque el disco duro local está lleno. Ejecuta el Liberador de espacio "
    "en disco para liberar al menos 1 gigabyte de espacio y, luego, vuelve a ejecutar el "
    "instalador.",
    "Ya se está ejecutando otro instalador. Reinicia la computadora y vuelve a intentar ejecutar "
    "el instalador.",
    "No se pudieron extraer los archivos de la aplicación.",
};

// Also the texts of fr_CA.
constexpr MessageTexts kFrench = {
    "L'installation a échoué en raison d'une erreur inconnue",
    "Code d'erreur",
    "Consultez le lien ci-dessous pour savoir comment effectuer une réinstallation avancée.",
    "L'installation a échoué, car votre disque dur local est plein. Exécutez le Nettoyage de "
    "disque pour libérer au moins 1 gigaoctet d'espace, puis relancez le programme "
    "d'installation.",
    "Un autre programme d'installation est déjà en cours d'exécution. Redémarrez votre "
    "ordinateur, puis essayez de relancer le programme d'installation.",
    "Impossible d'extraire les fichiers de l'application.",
};

// UnknownError ends without a stop because the long form adds " (Codice di errore: 5). " and the
// hint after it.
constexpr MessageTexts kItalian = {
    "Installazione non riuscita a causa di un errore sconosciuto",
    "Codice di errore",
    "Consulta il link seguente per le istruzioni su come eseguire una reinstallazione avanzata.",
    "Installazione non riuscita perché il disco rigido locale è pieno. Esegui Pulizia disco per "
    "liberare almeno 1 gigabyte di spazio, quindi esegui di nuovo il programma di installazione.",
    "È già in esecuzione un altro programma di installazione. Riavvia il computer e prova a "
    "eseguire di nuovo il programma di installazione.",
    "Impossibile estrarre i file dell'applicazione.",
};

// Only "nl_NL" points here and there is no bare "nl", so nl-BE gets English rather than this
// Dutch.
constexpr MessageTexts kDutch = {
    "De installatie is mislukt door een onbekende fout",
    "Foutcode",
    "Via de onderstaande link vindt u instructies voor het uitvoeren van een geavanceerde "
    "herinstallatie.",
    "De installatie is mislukt omdat de lokale vaste schijf vol is. Voer Schijfopruiming uit om "
    "ten minste 1 gigabyte ruimte vrij te maken en voer het installatieprogramma daarna opnieuw "
    "uit.",
    "Er wordt al een ander installatieprogramma uitgevoerd. Start de computer opnieuw op en "
    "probeer het installatieprogramma daarna opnieuw uit te voeren.",
    "De toepassingsbestanden kunnen niet worden uitgepakt.",
};

// Reached only via "nb_NO"; a Bokmål name with another region, or another Norwegian language tag,
// has no key and gets English.
constexpr MessageTexts kNorwegian = {
    "Installasjonen mislyktes på grunn av en ukjent feil",
    "Feilkode",
    "Se koblingen nedenfor for instruksjoner om hvordan du utfører en avansert reinstallering.",
    "Installasjonen mislyktes fordi den lokale harddisken er full. Kjør Diskopprydding for å "
    "frigjøre minst 1 gigabyte med plass, og kjør deretter installasjonsprogrammet på nytt.",
    "Et annet installasjonsprogram kjører allerede. Start datamaskinen på nytt, og prøv deretter å "
    "kjøre installasjonsprogrammet igjen.",
    "Kan ikke pakke ut programfilene.",
};

// The bare "pl" key takes any Polish region.
constexpr MessageTexts kPolish = {
    "Instalacja nie powiodła się z powodu nieznanego błędu",
    "Kod błędu",
    "Instrukcje dotyczące zaawansowanej ponownej instalacji znajdziesz pod poniższym linkiem.",
    "Instalacja nie powiodła się, ponieważ lokalny dysk twardy jest zapełniony. Uruchom "
    "Oczyszczanie dysku, aby zwolnić co najmniej 1 gigabajt miejsca, a następnie ponownie uruchom "
    "instalator.",
    "Inny instalator jest już uruchomiony. Uruchom ponownie komputer, a następnie spróbuj "
    "ponownie uruchomić instalator.",
    "Nie można wyodrębnić plików aplikacji.",
};

// Only "pt_BR" reaches it; with no bare "pt", pt-PT and pt-AO fall through to English instead of
// this Brazilian wording.
constexpr MessageTexts kPortugueseBrazil = {
    "A instalação falhou devido a um erro desconhecido",
    "Código de erro",
    "Acesse o link abaixo para ver as instruções de como fazer uma reinstalação avançada.",
    "A instalação falhou porque o disco rígido local está cheio. Execute a Limpeza de Disco para "
    "liberar pelo menos 1 gigabyte de espaço e execute o instalador novamente.",
    "Outro instalador já está em execução. Reinicie o computador e tente executar o instalador "
    "novamente.",
    "Não foi possível extrair os arquivos do aplicativo.",
};

// Narrow literals hold these texts as bytes of the execution character set, so the file must be
// compiled with UTF-8 as that set for the tests' UTF-8 check to pass.
constexpr MessageTexts kRussian = {
    "Не удалось выполнить установку из-за неизвестной ошибки",
    "Код ошибки",
    "Инструкции по расширенной переустановке см. по ссылке ниже.",
    "Не удалось выполнить установку, так как локальный жесткий диск заполнен. Запустите "
    "программу «Очистка диска», чтобы освободить не менее 1 гигабайта, а затем снова запустите "
    "установщик.",
    "Уже запущен другой установщик. Перезагрузите компьютер и попробуйте снова запустить "
    "установщик.",
    "Не удалось извлечь файлы приложения.",
};

// Only "sv_SE" is a key, so sv-FI gets English, not these texts.
constexpr MessageTexts kSwedish = {
    "Installationen misslyckades på grund av ett okänt fel",
    "Felkod",
    "Följ länken nedan för att få anvisningar om hur du gör en avancerad ominstallation.",
    "Installationen misslyckades eftersom den lokala hårddisken är full. Kör Diskrensning för att "
    "frigöra minst 1 gigabyte utrymme och kör sedan installationsprogrammet igen.",
    "Ett annat installationsprogram körs redan. Starta om datorn och försök sedan köra "
    "installationsprogrammet igen.",
    "Det gick inte att extrahera programfilerna.",
};

// Only "uk_UA" leads here; a Ukrainian name with another region gets English.
constexpr MessageTexts kUkrainian = {
    "Не вдалося виконати інсталяцію через невідому помилку",
    "Код помилки",
    "Інструкції щодо розширеного перевстановлення див. за посиланням нижче.",
    "Не вдалося виконати інсталяцію, оскільки локальний жорсткий диск заповнений. Запустіть "
    "«Очищення диска», щоб звільнити щонайменше 1 гігабайт місця, а потім знову запустіть "
    "інсталятор.",
    "Уже запущено інший інсталятор. Перезавантажте комп’ютер і спробуйте знову запустити "
    "інсталятор.",
    "Не вдалося розпакувати файли програми.",
};

// Thai ends sentences with a space rather than a full stop.
constexpr MessageTexts kThai = {
    "การติดตั้งล้มเหลวเนื่องจากเกิดข้อผิดพลาดที่ไม่ทราบสาเหตุ",
    "รหัสข้อผิดพลาด",
    "ดูคำแนะนำในการติดตั้งใหม่ขั้นสูงได้ที่ลิงก์ด้านล่าง",
    "การติดตั้งล้มเหลวเนื่องจากฮาร์ดไดรฟ์ในเครื่องของคุณเต็ม "
    "เรียกใช้การล้างข้อมูลบนดิสก์เพื่อเพิ่มพื้นที่ว่างอย่างน้อย 1 กิกะไบต์ "
    "แล้วเรียกใช้ตัวติดตั้งอีกครั้ง",
    "มีตัวติดตั้งอื่นกำลังทำงานอยู่ รีสตาร์ทคอมพิวเตอร์ของคุณ แล้วลองเรียกใช้ตัวติดตั้งอีกครั้ง",
    "ไม่สามารถแตกไฟล์ของแอปพลิเคชันได้",
};

// select_locale sends zh-Hans, zh-CN, zh-SG and zh-MY here through zh_CN, while a bare "zh" gets
// English.
constexpr MessageTexts kChineseSimplified = {
    "由于未知错误，安装失败",
    "错误代码",
    "请参阅下方链接，了解如何执行高级重新安装。",
    "本地硬盘已满，安装失败。请运行“磁盘清理”释放至少 1 GB 空间，然后再次运行安装程序。",
    "另一个安装程序正在运行。请重启计算机，然后再次尝试运行安装程序。",
    "无法解压缩应用程序文件。",
};

// Reached through zh_TW for zh-Hant names and the regions TW, HK and MO. Apart from ErrorCode its
// texts must differ from the simplified ones, or the shared-text check fails.
constexpr MessageTexts kChineseTraditional = {
    "由於發生未知的錯誤，安裝失敗",
    "錯誤碼",
    "請參閱下方連結，了解如何執行進階重新安裝。",
    "本機硬碟已滿，安裝失敗。請執行「磁碟清理」釋放至少 1 GB 的空間，然後再次執行安裝程式。",
    "另一個安裝程式正在執行中。請重新啟動電腦，然後再次嘗試執行安裝程式。",
    "無法解壓縮應用程式檔案。",
};

// Reached by "ja". The split literals join with no space between pieces, while spaces such as the
// one in "エラー コード" are written inside a literal.
constexpr MessageTexts kJapanese = {
    "不明なエラーのため、インストールに失敗しました",
    "エラー コード",
    "高度な再インストールを実行する手順については、以下のリンクを参照してください。",
    "ローカル ハード ドライブの空き容量がないため、インストールに失敗しました。"
    "ディスク クリーンアップを実行して 1 GB 以上の空き容量を確保してから、"
    "インストーラーをもう一度実行してください。",
    "別のインストーラーが既に実行されています。"
    "コンピューターを再起動してから、インストーラーをもう一度実行してください。",
    "アプリケーション ファイルを展開できませんでした。",
};

// Reached by "ko". Unlike the Japanese block, split pieces end in a space ("1GB 이상의 ") because
// Korean separates words.
constexpr MessageTexts kKorean = {
    "알 수 없는 오류로 인해 설치하지 못했습니다",
    "오류 코드",
    "고급 재설치를 수행하는 방법은 아래 링크를 참조하세요.",
    "로컬 하드 드라이브가 가득 차서 설치하지 못했습니다. 디스크 정리를 실행하여 1GB 이상의 "
    "공간을 확보한 다음 설치 프로그램을 다시 실행하세요.",
    "다른 설치 프로그램이 이미 실행 중입니다. 컴퓨터를 다시 시작한 후 설치 프로그램을 다시 "
    "실행해 보세요.",
    "애플리케이션 파일의 압축을 풀 수 없습니다.",
};

}  // namespace

// Defined outside the anonymous namespace to match the extern declaration; the blocks stay
// internal, reached only through these pointers, which stay valid for the program's life. fr and
// fr_CA hold the same address. A missing entry would still compile as an empty key with a null
// pointer, so entry i must equal kSupportedLocales[i], as the order test checks.
const std::array<LocaleMessages, kSupportedLocales.size()> kMessageTable = {{
    {"en_US", &kEnglish},
    {"ms", &kMalay},
    {"da_DK", &kDanish},
    {"de", &kGerman},
    {"id", &kIndonesian},
    {"es_ES", &kSpanishSpain},
    {"es", &kSpanish},
    {"fr", &kFrench},
    {"fr_CA", &kFrench},
    {"it", &kItalian},
    {"nl_NL", &kDutch},
    {"nb_NO", &kNorwegian},
    {"pl", &kPolish},
    {"pt_BR", &kPortugueseBrazil},
    {"ru", &kRussian},
    {"sv_SE", &kSwedish},
    {"uk_UA", &kUkrainian},
    {"th_TH", &kThai},
    {"zh_CN", &kChineseSimplified},
    {"zh_TW", &kChineseTraditional},
    {"ja", &kJapanese},
    {"ko", &kKorean},
}};

}  // namespace vantile::i18n
