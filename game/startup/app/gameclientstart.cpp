// startup/app/gameclientstart.cpp
// The game client's start: every system, library and thread in its fixed order. Each
// singleton is made only while its global is empty, so that a shutdown after a failed start
// frees exactly what exists.
#include <ctime>

#include "gamelib/exitcodeerror.h"
#include "input/inputbase.h"
#include "physics/physicsmanager.h"
#include "startup/config/commandline.h"
#include "startup/app/displayconnection.h"
#include "startup/app/exitcode.h"
#include "startup/app/gameclient.h"
#include "startup/app/gameclientstartup.h"
#include "startup/app/moveworker.h"
#include "startup/app/textlanguagefile.h"
#include "startup/session/startmenu.h"
#include "data/gamedatabases.h"
#include "data/gamestartdb.h"
#include "data/parameterlist.h"
#include "universe/tagvocabulary.h"
#include "universe/universeid.h"
#include "zynlib/containers/hashednamemap.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/videobase.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/io/cataloglist.h"
#include "zynlib/core/clock.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/core/thread.h"
#include "zynlib/core/ticker.h"
#include "zynlib/xml/xmlmanager.h"
#include "zynlib/containers/hashstring.h"

namespace Vesk {

bool GameClientStartup::TimeBaseHasRange(int64_t nowNs) {
    const int64_t days = int64_t(double(INT64_MAX - nowNs) * 1e-9 / 60 / 60 / 24);
    return days >= 1;
}

bool GameClientStartup::ParseLeadingNumber(std::string_view text, int32_t& value) {
    size_t i = 0;
    int64_t number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && number <= INT32_MAX) {
        number = number * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 0 || number > INT32_MAX)
        return false;
    value = int32_t(number);
    return true;
}

GameFileText GameClientStartup::ReadGameFile(std::string_view name, std::string_view extension) {
    GameFileText result;
    const ZynLib::FileInfo info = ZynLib::FileIO::FindFile(name, extension, 0, false, true, false);
    if (!info.found)
        return result;
    result.found = true;
    // These small files decide nothing a signature protects: read them unchecked, so that
    // loose game files without signatures still start the game.
    ZynLib::FileIO::RequestInfo request = ZynLib::FileIO::RequestInfo::FromFileInfo(info);
    request.SetSignatureMode(0);
    ZynLib::FileIO::RequestPtr handle;
    ZynLib::FileIO::LoadFile(handle, request);
    ZynLib::FileIO::ResultData data;
    if (ZynLib::FileIO::WaitForResult(handle, &data) == ZynLib::FileIO::ResultSuccess) {
        result.read = true;
        if (data.data)
            result.text.assign(static_cast<const char*>(data.data), size_t(data.size));
    }
    ZynLib::FreeRequestData(data);
    return result;
}

int32_t GameClientStartup::ChooseTextLanguage(int32_t commandLineLanguage, const GameFileText& languageFile) {
    int32_t language = commandLineLanguage;
    if (language < 1 && languageFile.read) {
        int32_t fromFile = 0;
        if (ParseLeadingNumber(languageFile.text, fromFile))
            language = fromFile;
    }
    return language <= 1 ? GameClient::DefaultLanguage : language;
}

int32_t GameClientStartup::CheckGameDataVersion(const GameFileText& versionFile) {
    if (!versionFile.found) {
        SetStartupErrorText("Missing game files detected; possibly using incorrect working directory.");
        return ExitCode::MissingGameFiles;
    }
    int32_t version = 0;
    if (!versionFile.read || !ParseLeadingNumber(versionFile.text, version) ||
        uint32_t(version) != GameClient::GameVersion) {
        // The dialog shows text 1012 of page 101 here once the text database exists; until
        // then it shows the text kept for the exit code.
        Debug::Error("GameClient::Start(): game data version '%.*s' does not match %u",
                     int(versionFile.text.size() > 16 ? 16 : versionFile.text.size()), versionFile.text.c_str(),
                     GameClient::GameVersion);
        return ExitCode::GameDataVersion;
    }
    return ExitCode::Success;
}

void GameClient::ParseCommandLine(const std::vector<std::string>& arguments, std::string& configName) {
    CommandLine::ParseFirstPass(arguments, settings_.commandLine, settings_.options, configName);
    start_.logFileName = settings_.options.logFile;
    start_.textLanguage = start_.textLanguageCopy = settings_.commandLine.language;
    start_.voiceLanguage = settings_.commandLine.voiceLanguage;
    start_.startModuleName = settings_.commandLine.moduleName;
    start_.moduleOptions = settings_.commandLine.moduleOptions;
    if (settings_.commandLine.seedGiven) {
        start_.seedText = settings_.commandLine.seedText;
        start_.seed = settings_.commandLine.seedNumber;
    }
    start_.skipIntro = settings_.options.skipIntro;
    online_.extensionState = int32_t(settings_.commandLine.ventureState);
    start_.renderSettings[0] = settings_.options.width;
    start_.renderSettings[1] = settings_.options.height;
}

void GameClient::MigrateConfig() { ConfigOptions::MigrateConfig(stores_.config, false); }

void GameClient::LoadConfig() {
    ConfigOptions::LoadConfig(stores_.config, settings_.options);
    const ClientOptions& options = settings_.options;
    start_.renderSettings = {options.width,     options.height,          options.presentMode,
                             options.antiAliasing, options.upscaling,   options.frameGeneration,
                             options.dlssFrameGeneration, options.dlssMode, options.dlssFlag};
    if (!options.logFile.empty() && start_.logFileName.empty())
        start_.logFileName = options.logFile;
}

void GameClient::OpenLogFile() {
    if (start_.logFileName.empty() || systems_.logFile.IsOpen())
        return;
    // The name is one below the personal folder (checked where it was read).
    const ZynLib::FileIO* files = ZynLib::FileIO::Get();
    // Without its file the log still reaches the console and its other listeners.
    const std::string& name = start_.logFileName;
    (void)systems_.logFile.Open(files ? files->GetFullPath(name, true).c_str() : name.c_str());
}

int32_t GameClient::ApplyCommandLineOverrides(const std::vector<std::string>& arguments, bool& checkGpu) {
    // The catalog list has no signature verification of its own yet; without a verifier a
    // "verifycatalogsigs" run reports a failure (60), never a false success.
    return CommandLine::ApplyOverrides(arguments, settings_.options, checkGpu, CatalogVerifier());
}

int32_t GameClient::LoadSettingsStores(const std::string& configName) {
    // System-specific default files of the stores.
    ConfigStore::AddSystemSuffix("_linux");
    // The main store (defaults merged), saved at once when asked for its defaults.
    stores_.config.Load(settings_.commandLine.useDefaultConfig, true, true, configName);
    stores_.config.SetSaveAllowed(!settings_.commandLine.dontSaveConfig);
    if (settings_.commandLine.useDefaultConfig)
        stores_.config.Save(false);
    MigrateConfig();
    stores_.userData.Load(false, false, false);
    stores_.userDataSigned.Load(false, false, false);
    // A signed store must not be written while the game counts as modified.
    ConfigStore::SetGameModeUserDataQuery([] {
        const GameClient* client = GameClient::GetInstance();
        return client && client->CountsAsModified();
    });

    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    stores_.userData.SetString("unlock_veskgamestart_boso", local.tm_mon == 3 && local.tm_mday == 1 ? "1" : "0");
    // Kept for a crash reporter, which nothing else reads.
    start_.crashReportContact = stores_.config.GetString("crashReportContactInfo");
    return ExitCode::Success;
}

int32_t GameClient::ApplyConfiguration(const std::vector<std::string>& arguments, bool& checkGpu) {
    // Start options of the store where the command line left them open.
    if (start_.startModuleName == "startmenu" && stores_.config.HasKey("module"))
        start_.startModuleName = stores_.config.GetString("module");
    for (const char* option : {"load", "mpar"}) {
        if (!start_.moduleOptions.contains(option) && stores_.config.HasKey(option))
            start_.moduleOptions[option] = stores_.config.GetString(option);
    }
    if (start_.startModuleName != "startmenu") {
        start_.skipIntro = true;
        start_.startTime = 0;
    }
    // Seed.
    if (stores_.config.HasKey("seed")) {
        start_.seedText = stores_.config.GetString("seed");
        start_.seed = CommandLine::SeedNumber(start_.seedText);
    }
    LoadConfig();
    return ApplyCommandLineOverrides(arguments, checkGpu);
}

int32_t GameClient::Start(const std::vector<std::string>& arguments) {
    // The allocator's debug checks and message boxes now count on the client.
    ZynLib::SetGameClientRunning(true);
    ZynLib::SetThreadName("Rendering");

    // Frame clock and time base.
    ZynLib::GameClock::Instance().Reset();
    if (!GameClientStartup::TimeBaseHasRange(ZynLib::GetMonotonicTimeNs())) {
        Debug::Error("TB_Init(): The hardware performance counter is unsupported.");
        return ExitCode::TimeBaseUnsupported;
    }
    start_.startTime = int64_t(std::time(nullptr));

    // The UI's error-log listener joins the debug log here once the UI exists.
    if (Debug::Logger* logger = Debug::GetLogger()) {
        logger->SetCategoryEnabled(Debug::Cat::Init, true);
        logger->SetCategoryEnabled(Debug::Cat::XML, true);
    }
    ZynLib::SetThreadName("Main()");

    // First command-line pass.
    std::string configName;
    ParseCommandLine(arguments, configName);

    // Session key and vector; failures are logged by the session, the start goes on.
    CryptoSession::Create();

    // XML manager.
    // The manager sets up its signing keys and, for "enablexmlvalidation", validation.
    const XMLManager* xml = XMLManager::Create(XMLManager::KeySettings(), settings_.commandLine.enableXMLValidation);
    if (!xml || !xml->IsInitialised()) {
        Debug::Error("XML init failed");
        XMLManager::Destroy();
        return ExitCode::XMLInitFailed;
    }

    // Per-frame handler table and ticker; the engine's id maps, name map and UI helper
    // singletons join here as their systems arrive.
    ZynLib::VbiRegistry* registry = ZynLib::VbiRegistry::Get();
    if (!registry)
        registry = ZynLib::VbiRegistry::Create();
    if (!ZynLib::Ticker::Get()) {
        ZynLib::Ticker* ticker = ZynLib::Ticker::Create();
        registry->SetSlot(ZynLib::VbiTable::GameThread, ZynLib::VbiSlot::Ticker, ticker);
    }
    if (!ZynLib::HashedNameMap::GetInstance())
        ZynLib::HashedNameMap::Create();
    // Before any library is read, so that the engine's tags keep their numbers in every run.
    U::TagVocabulary::Register(*ZynLib::HashedNameMap::GetInstance());
    U::UniverseIDMap::Create();
    if (settings_.commandLine.personalFolderId == -1)
        settings_.commandLine.personalFolderId = 0;

    // File layer.
    if (!ZynLib::FileIO::Get()) {
        ZynLib::FileIO* files = ZynLib::FileIO::Create();
        const CommandLineSettings& commandLine = settings_.commandLine;
        files->Init("Vorlund", "Vesk", commandLine.preferSingleFiles && !commandLine.verifyCatalogSignatures, this,
                    uint32_t(commandLine.personalFolderId));
        // The manager read its keys before the personal folder was known; read them again so
        // that keys installed there are found.
        XMLManager::Get()->SetUpCryptoManager();
    }

    OpenLogFile();

    // Text language.
    if (start_.textLanguage < 1) {
        const int32_t language =
            GameClientStartup::ChooseTextLanguage(start_.textLanguage, GameClientStartup::ReadGameFile("lang", "dat"));
        if (language == DefaultLanguage)
            start_.defaultLanguage = 0;
        start_.textLanguage = start_.textLanguageCopy = language;
    } else if (start_.textLanguage == 1) {
        start_.textLanguage = start_.textLanguageCopy = DefaultLanguage;
        start_.defaultLanguage = 0;
    }
    ZynLib::FileIO::Get()->SetLanguageId(uint32_t(start_.textLanguage));

    // Text database in the language, with the base game's "t/0002".
    CreateTextDatabase(start_.textLanguage);

    // Game data version.
    if (const int32_t code = GameClientStartup::CheckGameDataVersion(GameClientStartup::ReadGameFile("version", "dat")))
        return code;

    // Online extension check, first half.
    if (const int32_t code = CheckOnlineExtension())
        return code;

    // Extension database, then the guard of the modification level, then the second
    // half of the online extension check.
    if (!ExtensionDB::Get()) {
        ExtensionDB* extensions = ExtensionDB::Create();
        extensions->LoadExtensionList(GameVersion / 100, GameVersion % 100,
                                      settings_.commandLine.noMods || settings_.commandLine.verifyCatalogSignatures);
    }
    // Documents are amended by their extension variants from here on; the finder asks the
    // process's database each time, so it stays safe after the database is gone.
    XMLManager::Get()->SetFileVariantFinder(&ExtensionDB::FindProcessFileVariants);
    SealModificationGuard();
    FinishOnlineExtensionCheck();

    // Catalogs of the game folder, then of the extensions, imported at once.
    if (!CatalogList::Get()) {
        CatalogList* catalogs = CatalogList::Create();
        catalogs->AddNewCatalogs("", false, "", "", false, 0, 0);
        ExtensionDB::Get()->ScanFolders(GameVersion);
        catalogs->ImportCatalogs();
    }

    // Settings stores.
    if (const int32_t code = LoadSettingsStores(configName))
        return code;

    // Asset manager and its two threads.
    if (!AssetManager::GetInstance())
        AssetManager::Create()->StartThreads();

    // Physics layer; the worlds themselves come with the first module start.
    if (!ZynPhys::PhysicsManager::GetInstance())
        ZynPhys::Initialise();

    // The game's render handler.
    registry->SetSlot(ZynLib::VbiTable::GameThread, ZynLib::VbiSlot::GameRender, &systems_.render);

    // Configuration options and the second command-line pass.
    bool checkGpu = true;
    if (const int32_t code = ApplyConfiguration(arguments, checkGpu))
        return code;
    // The store's "logfile", for a command line that named none.
    OpenLogFile();

    // The language's texts, with the extensions' and the fallback options now known; before
    // any game library, since libraries resolve their texts as they load.
    LoadLanguageTexts(settings_.options);

    // The client's own per-frame handlers.
    registry->SetSlot(ZynLib::VbiTable::GameThread, ZynLib::VbiSlot::GameClient, this);
    registry->SetSlot(ZynLib::VbiTable::PostFrame, ZynLib::VbiPostFrameSlot::GameClient, this);

    // Renderer, which opens the game window.
    if (!VideoBase::GetInstance()) {
        VideoBase* video = VideoBase::Create();
        VideoBaseParameters& parameters = video->GetParameters();
        if (settings_.options.adapterIndex)
            parameters.adapterIndex = *settings_.options.adapterIndex;
        parameters.displayMode = settings_.options.displayMode;
        parameters.frameRateLimit = settings_.options.frameRateLimit;
        parameters.frameRateTarget = settings_.options.frameRateTarget;
        parameters.gpuIndex = settings_.options.gpu.index;
        if (settings_.options.gpuMemoryBudgetGiven)
            ZynGfx::RenderSettings::Create()->SetDeviceBudgetOverride(settings_.options.gpuMemoryBudget);
        ZynGfx::RenderSettings::Create()->SetShaderCache(!settings_.options.disableShaderCache);
        for (const std::string& argument : arguments)
            if (CommandLine::IsOption(argument, "nocputhrottle"))
                parameters.cpuThrottle = false;
        const int32_t code =
            video->Init(VideoBase::MakeSettings(start_.renderSettings, video->GetParameters()), checkGpu);
        if (code != 0) {
            VideoBase::Destroy();
            return code;
        }
        WatchDisplayConnection(ZynLib::GetGameWindow());
    }

    // Input. Joystick and gamepad events on; devices then arrive as added events.
    if (ZynIn::Base::GetInstance()) {
        SDL_JoystickEventState(SDL_ENABLE);
        SDL_GameControllerEventState(SDL_ENABLE);
    }

    // Game start definitions, read once; the games refill the other databases.
    if (!U::GameStartDB::GetInstance())
        U::GameStartDB::Create()->Import();
    U::CreateGameDatabases();

    // Cursor library and input mapping: without the cursor index, or without a readable
    // profile and contexts file, the game cannot be played.
    if (ZynIn::Base* input = ZynIn::Base::GetInstance()) {
        if (!input->LoadCursors("libraries/mousecursors"))
            return ExitCode::IndexImportFailed;
        if (!input->StartMapping("inputmap"))
            return ExitCode::InputMapFailed;
        // The controller mouse's speed, from the parameters' "input" section.
        if (ParameterList* parameters = ParameterList::GetInstance()) {
            parameters->LoadFromFile("parameters", 0);
            const InputParameters& block = parameters->input;
            input->SetControllerMouseSpeed(
                {block.controllerMouseThreshold, block.controllerMouseAnalogSpeed, block.controllerMouseDigitalSpeed});
        }
        if (SDL_Window* window = ZynLib::GetGameWindow()) {
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window, &width, &height);
            input->SetWindowSize(width, height);
        }
        input->ApplyCursorAndGrab();
        registry->SetSlot(ZynLib::VbiTable::GameThread, ZynLib::VbiSlot::Input, input);
    }

    // The game, and the start menu that builds its background in it.
    GameClientLink link;
    if (start_.seed != 0) {
        link.seed = uint64_t(start_.seed);
        link.seedText = start_.seedText;
    }
    link.currentModule = [this] { return modules_.current; };
    link.progress = &systems_.progress;
    link.userData = &stores_.userData;
    systems_.game.SetClientLink(std::move(link));
    Modules::StartMenu::Create(systems_.game);

    // The first module, taken up by the game thread's first frame.
    SetModule(start_.startModuleName, start_.moduleOptions);

    // The game thread, always a new one.
    systems_.moveWorker = std::make_unique<U::MoveWorker>();
    systems_.moveWorker->Start();

    // The one-time reset of the scenario rankings in the signed user data joins here
    // with the scenario rankings themselves.
    return ExitCode::Success;
}

}  // namespace Vesk
