/*
 * Holds the programs' fixed texts and numbers as C++17 inline variables, so each name is one
 * object shared by every file that includes the header rather than a copy per file; only the
 * folder globals and NamePrompt are declared here and defined in kv_StrConstants.cpp. Texts are
 * filled in two styles: those with %1, %2 take QString::arg, while those with %d need printf-style
 * formatting such as QString::asprintf, because arg only replaces %1 to %99. A text that starts or
 * ends with a space is a piece to be joined to a name or number. Texts written as registry keys,
 * with backslashes, become settings groups through SettingsGroup. A leading "&" marks a menu
 * shortcut, which is why some words appear twice, with and without it.
 */
#pragma once
// Every user-visible text of both programs, declared once, with the global
// data folders and the typed constants of the model.

#include <QString>
#include <cstdint>

// ---- Global folders. Each ends with "/" once set; the main windows set them.
extern QString MatsFolder;       // program folder + "mats/": pictures of kinds 0 and 3
// Like MatsFolder above, each folder here is defined in kv_StrConstants.cpp as an empty text, so
// until a main window sets it, a file name appended to it stays a bare relative name resolved
// against the current folder.
extern QString AudioFolder;      // program folder + "audio/": audio of kinds 0 and 3
extern QString CommonFolder;     // common data folder + "Vornell/kivo3/", or the one "Kivo.ini" names
extern QString UserFolder;       // Documents + "/MyKivo/English/"; empty in the editor
extern int32_t NamePrompt;       // how print-outs ask for a name; 0 until the settings file is read
extern QString DocTextureFolder; // Documents + "/kivo/texture/": older pictures, imported once
extern QString DocKivoFolder;    // Documents + "/kivo/": older shell files, imported once

// ---- Typed constants of the model.
inline constexpr float SquareSize = 7.0f;
// Three consecutive values, so a value's place in the array is its difference from the first: 3646
// - 3645 = 1. Being inline constexpr, each array here is one object for the whole program.
inline constexpr int32_t WorkFileVersion[3] = {3645, 3646, 3647};
// Four consecutive values, the same count as MatIdBase below; the same subtraction gives a value's
// place: 27902 - 27900 = 2.
inline constexpr int32_t MatFileVersion[4] = {27900, 27901, 27902, 27903};
// The bases are 1000 apart, so base k plus any offset from 0 to 999 stays below base k + 1: 2000 +
// 999 = 2999, still under 3000.
inline constexpr int32_t MatIdBase[4] = {1000, 2000, 3000, 4000};
inline constexpr int32_t HomePictureSize = 440;
inline constexpr int32_t ReferenceScreenHeight = 864;

// ---- Folder words of the simulator.
inline const QString rsProgramDataFolder = QStringLiteral("kivo3");
// Two folder levels in one text with no slash at either end; joined after Documents with a slash
// before and after, it gives UserFolder's form "/MyKivo/English/".
inline const QString rsUserSubFolder = QStringLiteral("MyKivo/English");
// Carries its dot, unlike rsSoundFileExt, so it is appended to a bare name as it stands: "walk"
// gives "walk.kv4".
inline const QString rsWorkFileExt = QStringLiteral(".kv4");
// The open and save dialogs' filter ("Kivo files (*.kv4)|*.kv4" in Qt's form).
inline const QString rsWorkFileFilter = QStringLiteral("Kivo files (*.kv4)");
// The open-picture dialog's filter, in Qt's form: all picture types first,
// then each one.
inline const QString rsPictureFileFilter = QStringLiteral(
    "All (*.png *.jpg *.jpeg *.bmp);;Portable Network Graphics (*.png);;JPEG Image File (*.jpg);;"
    "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");

// Registry keys as settings groups: the stored texts use "\", QSettings "/".
QString SettingsGroup(const QString &registryKey);

// Simulator texts, in declaration order.
inline const QString rsSetTheSizeForTheNewMat = QStringLiteral("Set the size for the new mat");
inline const QString rsBackground = QStringLiteral("Background");
inline const QString rsClickToSelectASquareControlClickToDragASquare = QStringLiteral("Click to select a square. Control click to drag a square");
inline const QString rsAddOrEditText = QStringLiteral("Add or edit text");
inline const QString rsAddOrEditTextInSelectedSquare = QStringLiteral("Add or edit text in selected square");
// The spaces at both ends belong to the text, as they do in the next one; trimming either changes
// what is shown and stops it from comparing equal to the untrimmed text.
inline const QString rs_2EnterANameForTheNewMat = QStringLiteral(" 2. Enter a name for the new mat ");
inline const QString rs_1SetTheNumberOfGridSquares = QStringLiteral(" 1. Set the number of grid squares ");
inline const QString rsYouCanOnlyEditYourOwnMats = QStringLiteral("You can only edit your own mats");
inline const QString rsEditMatPicture = QStringLiteral("Edit mat picture");
inline const QString rsCollageMatMaker = QStringLiteral("Collage mat maker");
// A registry-style key rather than a shown text: SettingsGroup turns each backslash into a slash,
// so this becomes a QSettings group three levels deep.
inline const QString rsSoftwareVornellKivoCommon = QStringLiteral("Software\\Vornell\\KivoCommon");
// A file name, not a shown text; Linux file systems tell case apart, so it must match the name on
// disk letter for letter, like the two .kvm names below.
inline const QString rsUsergalleryKsg = QStringLiteral("usergallery.ksg");
// Through SettingsGroup this becomes a group four levels deep; the editor's key further down is
// this same text followed by "\Editor", so the editor's settings sit one group below this one.
inline const QString rsSoftwareVornellKivo4English = QStringLiteral("Software\\Vornell\\Kivo4\\English");
inline const QString rsKV4ExtraMatsEnKvm = QStringLiteral("KV4ExtraMats_en.kvm");
inline const QString rsExtraMatsKvm = QStringLiteral("ExtraMats.kvm");
inline const QString rsCloseWithoutMakingAnyChanges = QStringLiteral("Close  without making any changes");
inline const QString rsDeleteSelectedShell = QStringLiteral("Delete selected shell");
inline const QString rsSaveAndClose = QStringLiteral("Save and close");
inline const QString rsCloseWithoutSaving = QStringLiteral("Close without saving");
inline const QString rsWhatWouldYouLikeToDo = QStringLiteral("What would you like to do?");
inline const QString rsPatternRepeat = QStringLiteral("Pattern repeat");
inline const QString rsChooseAPictureForThisSquare = QStringLiteral("Choose a picture for this square");
inline const QString rsChooseAPictureForTheSelectedSquare = QStringLiteral("Choose a picture for the selected square");
inline const QString rsSquareColour = QStringLiteral("Square colour");
inline const QString rsMoreColours = QStringLiteral("More colours");
inline const QString rsCopySquare = QStringLiteral("Copy square");
inline const QString rsCopySelectedSquare = QStringLiteral("Copy selected square");
inline const QString rsPasteSquare = QStringLiteral("Paste square");
inline const QString rsPasteIntoSelectedSquare = QStringLiteral("Paste into selected square");
inline const QString rsClearSquare = QStringLiteral("Clear square");
inline const QString rsClearSelectedSquare = QStringLiteral("Clear selected square");
inline const QString rsThePictureIsTooSmallForTheGrid = QStringLiteral("The picture is too small for the grid");
inline const QString rsSetBrushSize = QStringLiteral("Set brush size");
inline const QString rsWarp = QStringLiteral("Warp");
inline const QString rsZoom = QStringLiteral("Zoom");
inline const QString rsTwirlRight = QStringLiteral("Twirl right");
inline const QString rsTwirlLeft = QStringLiteral("Twirl left");
inline const QString rsApply = QStringLiteral("Apply");
inline const QString rsClose = QStringLiteral("Close");
inline const QString rsReset = QStringLiteral("Reset");
inline const QString rsApplyColoursToKivo = QStringLiteral("Apply colours to Kivo");
inline const QString rsCloseTheDesignerWithoutMakingAnyChanges = QStringLiteral("Close the designer without making any changes");
inline const QString rsResetKivosColoursToDefault = QStringLiteral("Reset Kivo's colours to default");
inline const QString rsOptions = QStringLiteral("Options");
inline const QString rsShowKivosButtons = QStringLiteral("Show Kivo's buttons");
inline const QString rsMyKivoShells = QStringLiteral("My Kivo shells");
inline const QString rsKivoShells = QStringLiteral("Kivo Shells");
// The question and the warning share one line here, unlike
// rsDeleteThisThumbnailThisCannotBeUndone, whose text puts "\r\n" between them.
inline const QString rsDeleteThisShellThisCannotBeUndone = QStringLiteral("Delete this shell? This cannot be undone.");
inline const QString rsRemoveTexture = QStringLiteral("Remove texture");
inline const QString rsApplyTexture = QStringLiteral("Apply texture");
inline const QString rsPatternGenerator = QStringLiteral("Pattern generator");
inline const QString rsUseSymmetricalDrawing = QStringLiteral("Use symmetrical drawing");
inline const QString rsAddKivosColourSchemeToTheShellGallery = QStringLiteral("Add Kivo's colour scheme to the shell gallery");
inline const QString rsTexures = QStringLiteral("Texures");
inline const QString rsMyTextures = QStringLiteral("My Textures");
inline const QString rsPrintAShellForKivo = QStringLiteral("Print a shell for Kivo");
inline const QString rsPickAColourForKivosBody = QStringLiteral("Pick a colour for Kivo's body");
inline const QString rsPickAColoutForTheBlackStripes = QStringLiteral("Pick a colout for the black stripes");
inline const QString rsPickAColourForKivosHead = QStringLiteral("Pick a colour for Kivo's head");
inline const QString rsChangeKivosColours = QStringLiteral("Change Kivo's colours");
inline const QString rsDefaultColours = QStringLiteral("Default colours");
inline const QString rsCrop = QStringLiteral("Crop");
inline const QString rsChooseThePartOfThePictureToUse = QStringLiteral("Choose the part of the picture to use");
inline const QString rsAddTheCurrentPictureToTheGallery = QStringLiteral("Add the current picture to the gallery");
inline const QString rsAddSelectedPictureToKivo = QStringLiteral("Add selected picture to Kivo");
inline const QString rsWarpThePicture = QStringLiteral("Warp the picture");
inline const QString rsSetSymmetry = QStringLiteral("Set symmetry");
inline const QString rsSetLineWidth = QStringLiteral("Set line width");
inline const QString rsClickToSetTheColour = QStringLiteral("Click to set the colour");
// The shorter form of the mouse hint; rsLeftMouseButtonToRotateRightMouseButtonToPanMo further
// down also names the wheel for zooming.
inline const QString rsUseTheLeftMouseButtonToRotateAndTheRightMouseB = QStringLiteral("Use the left mouse button to rotate and the right mouse button to pan");
inline const QString rsDoubleClickToAddThePictureToTheDrawingArea = QStringLiteral("Double click to add the picture to the drawing area");
inline const QString rsTileThePicture = QStringLiteral("Tile the picture");
inline const QString rsFillWithColour = QStringLiteral("Fill with colour");
inline const QString rsDrawLines = QStringLiteral("Draw lines");
inline const QString rsUndoLastChange = QStringLiteral("Undo last change");
inline const QString rsStartANewBlankPicture = QStringLiteral("Start a new blank picture");
inline const QString rsAddYourOwnPicture = QStringLiteral("Add your own picture");
inline const QString rsChooseKivossColours = QStringLiteral("Choose Kivos's colours");
// The first of three runs of title-cased names; the others begin at rsBirds and rsAfricanWildlife.
// Each is shown exactly as written, capitals included.
inline const QString rsSeaLife = QStringLiteral("Sea Life");
inline const QString rsSportsEquipment = QStringLiteral("Sports Equipment");
inline const QString rsTheFourSeasons = QStringLiteral("The Four Seasons");
inline const QString rsUpInTheAir = QStringLiteral("Up In The Air");
inline const QString rsVegetables = QStringLiteral("Vegetables");
inline const QString rsTheWeather = QStringLiteral("The Weather");
inline const QString rsArrows = QStringLiteral("Arrows");
// Ends in a space so that a number can follow directly: "version " followed by x.y reads "version
// x.y".
inline const QString rsVersion = QStringLiteral("version ");
inline const QString rsPlayAudioInstructions = QStringLiteral("Play audio instructions");
inline const QString rsStop = QStringLiteral("Stop");
inline const QString rsPause = QStringLiteral("Pause");
inline const QString rsKivoShellDesigner = QStringLiteral("Kivo Shell Designer");
inline const QString rsDeleteTheSelectedThumbnail = QStringLiteral("Delete the selected thumbnail");
// Holds a carriage return and a line feed between the question and the warning, so wherever a line
// feed breaks the text, the two stand on separate lines.
inline const QString rsDeleteThisThumbnailThisCannotBeUndone = QStringLiteral("Delete this thumbnail?\r\nThis cannot be undone.");
inline const QString rsWhite = QStringLiteral("White");
inline const QString rsAddToDrawingArea = QStringLiteral("Add to drawing area");
inline const QString rsAddToKivo = QStringLiteral("Add to Kivo");
// Has the same meaning as rsDeleteTheSelectedThumbnail above in other words; the two are separate
// texts, and a change to one leaves the other as it was.
inline const QString rsDeleteSelectedThumbnail = QStringLiteral("Delete selected thumbnail");
// The picture library could not be read: it is kept as it is and the
// designer works without it. %1 what went wrong, naming the file.
inline const QString rsPictureLibraryUnreadable = QStringLiteral(
    "Your pictures list could not be read, so it is kept as it is and nothing is added to it.\n%1");
// The second message about the unreadable picture list; unlike rsPictureLibraryUnreadable above,
// it takes no marker.
inline const QString rsMyTexturesReadOnly = QStringLiteral("My Textures cannot be changed: the list of your pictures could not be read.");
inline const QString rsAddTheSelectedPictureToTheDrawingArea = QStringLiteral("Add the selected picture to the drawing area");
inline const QString rsBirds = QStringLiteral("Birds");
// In a menu item, button or action text, Qt reads a single "&" as a shortcut marker, hides it and
// underlines the next letter; to show this "&" in such places it must be written "&&".
inline const QString rsBridgesStructures = QStringLiteral("Bridges & Structures");
inline const QString rsBritishWildlife = QStringLiteral("British Wildlife");
inline const QString rsFamousBuildings = QStringLiteral("Famous Buildings");
inline const QString rsForestAdventure = QStringLiteral("Forest Adventure");
inline const QString rsFruit = QStringLiteral("Fruit");
inline const QString rsInTheGarden = QStringLiteral("In The Garden");
inline const QString rsGettingAround = QStringLiteral("Getting Around");
inline const QString rsGoingOnHoliday = QStringLiteral("Going on Holiday");
inline const QString rsInTheKitchen = QStringLiteral("In The Kitchen");
inline const QString rsMinibeasts = QStringLiteral("Minibeasts");
inline const QString rsMusicalInstruments = QStringLiteral("Musical Instruments");
// As with rsBridgesStructures, this "&" and the one in rsReptilesAmphibians would be taken as
// shortcut markers in menu, button or action texts.
inline const QString rsNewOldToys = QStringLiteral("New & Old Toys");
inline const QString rsOnTheWater = QStringLiteral("On the Water");
inline const QString rsPeopleWhoHelpUs = QStringLiteral("People Who Help Us");
inline const QString rsReptilesAmphibians = QStringLiteral("Reptiles & Amphibians");
inline const QString rsChooseAPicture = QStringLiteral("Choose a picture");
inline const QString rs_1EnterANameForTheNewMat = QStringLiteral("1. Enter a name for the new mat");
inline const QString rsXSquares = QStringLiteral("X squares");
inline const QString rsYSquares = QStringLiteral("Y squares");
inline const QString rsPrintPreview = QStringLiteral("Print preview");
inline const QString rsPortrait = QStringLiteral("Portrait");
inline const QString rsLandscape = QStringLiteral("Landscape");
inline const QString rsCloseThePrintPreview = QStringLiteral("Close the print preview");
// The count 40 is written into the text itself; it is no marker to fill, so it changes only by
// editing this text.
inline const QString rsTheRealKivoCanOnlyHold40Commands = QStringLiteral("The real Kivo can only hold 40 commands.");
inline const QString rsDoYouWantToContinue = QStringLiteral("Do you want to continue?");
inline const QString rsDontAskAgain = QStringLiteral("Don't ask again");
inline const QString rsNo = QStringLiteral("No");
inline const QString rsYes = QStringLiteral("Yes");
inline const QString rsAfricanWildlife = QStringLiteral("African Wildlife");
inline const QString rsAustralianAdventure = QStringLiteral("Australian Adventure");
inline const QString rsBabyAnimals = QStringLiteral("Baby Animals");
// Printf-style markers: QString::arg leaves %d untouched, since it only replaces %1 to %99. Filled
// with asprintf, 3 and 12 give "Command 3 of 12".
inline const QString rsCommandNOfN = QStringLiteral("Command %d of %d");
inline const QString rsPauseTime = QStringLiteral("Pause time");
inline const QString rsS = QStringLiteral("s");
// Ends in a space so that the value can follow: with 5 it reads "Speed 5".
inline const QString rsSpeed = QStringLiteral("Speed ");
inline const QString rsEnterYourName = QStringLiteral("Enter your name");
inline const QString rsChangeCommand = QStringLiteral("Change command");
inline const QString rsCancel = QStringLiteral("Cancel");
inline const QString rsOK = QStringLiteral("OK");
inline const QString rsRotate = QStringLiteral("Rotate");
inline const QString rsClickOnThePictureToSetTheHomeSquare = QStringLiteral("Click on the picture to set the home square");
inline const QString rsInsertANewCommand = QStringLiteral("Insert a new command");
inline const QString rsNext = QStringLiteral("Next");
inline const QString rsBack = QStringLiteral("Back");
inline const QString rs_2ChooseAPictureForTheNewMat = QStringLiteral("2. Choose a picture for the new mat.");
inline const QString rsCreateANewMat = QStringLiteral("Create a new mat");
// Split over two source lines only to keep them short; the text itself holds no line break, and
// the same goes for the two long texts after it.
inline const QString rsThisNameWillAppearInTheListOfAdditionalMats =
    QStringLiteral("This name will appear in the list of additional mats in the main program.");
inline const QString rsNotEnoughMemoryForMatPicture =
    QStringLiteral("There is not enough memory to make the mat picture.");
inline const QString rsNoPictureForNewMat = QStringLiteral("There is no picture for the new mat.");
inline const QString rsNoRoomForAnotherOwnMat =
    QStringLiteral("There is no room for another mat of your own. Delete one of your mats first.");
inline const QString rsTurnRight = QStringLiteral("Turn right");
inline const QString rsDeleteMat = QStringLiteral("Delete mat");
// Ends with an open bracket and holds no closing one, so a text built from it gets its "]" only
// from what is added after it.
inline const QString rsDeleteMat2 = QStringLiteral("Delete mat [");
// Begins with a space so that a name goes in front of it: "Walk" followed by this gives "Walk has
// changed." and then the question after a carriage return.
inline const QString rsHasChangedDoYouWantToSaveTheChanges = QStringLiteral(" has changed.\rDo you want to save the changes?");
inline const QString rsDoYouWantToSaveYourWork = QStringLiteral("Do you want to save your work?");
inline const QString rsExitProgram = QStringLiteral("Exit program");
inline const QString rsNotAValidFile = QStringLiteral("Not a valid file");
// Printf-style like rsCommandNOfN: filled with 4 and 5 it gives "Score: 4/5".
inline const QString rsScoreNN = QStringLiteral("Score: %d/%d");
// Ends in a space so that what is appended stands apart from the word "command".
inline const QString rsDeleteCommand = QStringLiteral("Delete command ");
inline const QString rsDeleteAllCommandsInTheList = QStringLiteral("Delete all commands in the list?");
inline const QString rsPrinterBusyPleaseTryAgainLater = QStringLiteral("Printer busy... Please try again later.");
inline const QString rsPrintingAborted = QStringLiteral("Printing Aborted!");
// Differs from rsPrinterBusyPleaseTryAgainLater only in wording and punctuation; the two are
// separate texts.
inline const QString rsPrinterBusyTryAgainLater = QStringLiteral("Printer busy. Try again later.");
inline const QString rsBitmapLoadError = QStringLiteral("Bitmap load error");
inline const QString rsPrinterCorruptOrNotInstalled = QStringLiteral("Printer corrupt or not installed.");
// Why a print failed: the file it went to, with the system's reason, or the
// printer.
inline const QString rsPrintFileNotWritten = QStringLiteral("The print could not be written to the file \"%1\".");
// Fill both markers in one call, arg(file, reason). The multi-argument arg replaces them in a
// single pass, so a "%2" inside the file name is not taken for a marker, as it can be with
// .arg(file).arg(reason). The full stop is supplied here: "disk full" gives "...: disk full.".
inline const QString rsPrintFileNotWrittenBecause =
    QStringLiteral("The print could not be written to the file \"%1\": %2.");
// One marker for the printer's name, which goes between the quotes the text already holds.
inline const QString rsPrinterCouldNotPrint = QStringLiteral("The printer \"%1\" could not print.");
inline const QString rsAbortDialogCouldNotBeCreated = QStringLiteral("Abort dialog could not be created.");
// Ends in a space for the page number: with 2 it reads "Printing Page 2".
inline const QString rsPrintingPage = QStringLiteral("Printing Page ");
// Names in capitals with underscores, not sentences, shown as written; this run goes through
// rsUserAbortOrOtherError.
inline const QString rsBadParameter = QStringLiteral("BAD_PARAMETER");
inline const QString rsMemoryAllocFailed = QStringLiteral("MEMORY_ALLOC_FAILED");
inline const QString rsMemoryReadFailed = QStringLiteral("MEMORY_READ_FAILED");
inline const QString rsMemoryWriteFailed = QStringLiteral("MEMORY_WRITE_FAILED");
inline const QString rsUserAbortOrOtherError = QStringLiteral("USER_ABORT_OR_OTHER_ERROR");
// The markers &p and &P differ only in case, so filling them needs a case-sensitive replace; a
// case-insensitive one would put the same number in both, giving for example "Page 3 of 3".
inline const QString rsPagePOfP = QStringLiteral("Page &p of &P");
inline const QString rsYouCanOnlyDeleteYourOwnMats = QStringLiteral("You can only delete your own mats");
// The escaped double quotes are part of the shown text and appear around the gallery's name.
inline const QString rsAddThisDrawingToMyTexuresGallery = QStringLiteral("Add this drawing to \"My texures gallery\"?");
inline const QString rsAddThisShellToTheShellGallery = QStringLiteral("Add this shell to the \"Shell Gallery\"");
inline const QString rsSaveKivosActivities = QStringLiteral("Save Kivo's activities?");
inline const QString rsExtraMats = QStringLiteral("Extra mats");
inline const QString rsPhotoMats = QStringLiteral("Photo mats");
inline const QString rsMaps = QStringLiteral("Maps");
inline const QString rsCommands = QStringLiteral("Commands");
inline const QString rsDelete = QStringLiteral("Delete");
inline const QString rsDeleteTheSelectedCommand = QStringLiteral("Delete the selected command");
inline const QString rsInsert = QStringLiteral("Insert");
inline const QString rsInsertACommandBeforeTheSelectedCommand = QStringLiteral("Insert a command before the selected command");
inline const QString rsEdit = QStringLiteral("Edit");
inline const QString rsEditTheSelectedCommand = QStringLiteral("Edit the selected command");
inline const QString rsNavigation = QStringLiteral("Navigation");
inline const QString rsDeleteAllTheCommandsInTheList = QStringLiteral("Delete all the commands in the list");
inline const QString rsMoveBack = QStringLiteral("Move back");
inline const QString rsMoveForward = QStringLiteral("Move forward");
inline const QString rsTurnLeft = QStringLiteral("Turn left");
inline const QString rsZoomIn = QStringLiteral("Zoom in");
inline const QString rsShowSteps = QStringLiteral("Show steps");
inline const QString rsDeleteSelectedObject = QStringLiteral("Delete selected object");
inline const QString rsRotateSelectedObjectBy45Degrees = QStringLiteral("Rotate selected object by 45 degrees");
inline const QString rsFlipVertical = QStringLiteral("Flip vertical");
inline const QString rsSnapObjectsToTheGrid = QStringLiteral("Snap objects to the grid");
inline const QString rsShowIntructionsForTheActivity = QStringLiteral("Show  intructions for the activity");
inline const QString rsShowTheIndex = QStringLiteral("Show the index");
inline const QString rsActivity = QStringLiteral("Activity");
inline const QString rsNextActivity = QStringLiteral("Next activity");
inline const QString rsPreviousActivity = QStringLiteral("Previous activity");
inline const QString rsResetToStart = QStringLiteral("Reset to start");
inline const QString rsShowMarkers = QStringLiteral("Show markers");
inline const QString rsIndex = QStringLiteral("Index");
inline const QString rsClickAndDragToAddToTheBoard = QStringLiteral("Click and drag to add to the board");
inline const QString rs_3DObjects = QStringLiteral("3D Objects");
inline const QString rsShellGallery = QStringLiteral("Shell gallery");
inline const QString rsChooseAShellForKivo = QStringLiteral("Choose a shell for Kivo");
inline const QString rsLeftMouseButtonToRotateRightMouseButtonToPanMo = QStringLiteral("Left mouse button to rotate.  Right mouse button to pan.  Mouse wheel to zoom.");
inline const QString rsUseTheMouseToRotateOrPanTheView = QStringLiteral("Use the mouse to rotate or pan the view");
inline const QString rsUseTheMouseToRotateThe3dView = QStringLiteral("Use the mouse to rotate the 3d view");
inline const QString rsUseTheMouseToPanThe3dView = QStringLiteral("Use the mouse to pan the 3d view");
inline const QString rsOpenAFile = QStringLiteral("Open a file");
inline const QString rsSaveTheCurrentFile = QStringLiteral("Save the current file");
inline const QString rsPrintCommandListAndActivity = QStringLiteral("Print command list and activity");
inline const QString rsReturnToStart = QStringLiteral("Return to start");
inline const QString rsDoAllTheCommandsInTheList = QStringLiteral("Do all the commands in the list");
inline const QString rsShowA3DView = QStringLiteral("Show a 3D view");
inline const QString rsShowATopView = QStringLiteral("Show a top view");
inline const QString rsShowKivosEyeView = QStringLiteral("Show Kivo's eye view");
inline const QString rsZoomOut = QStringLiteral("Zoom out");
// The "&" makes T this menu's shortcut letter: the title shows as "Toolbars" with T underlined,
// and Alt+T opens it from the menu bar.
inline const QString rsToolbars = QStringLiteral("&Toolbars");
inline const QString rsToolbarsAtTop = QStringLiteral("Toolbars at top");
inline const QString rsToolbarsAtBottom = QStringLiteral("Toolbars at bottom");
// The menu title, with M as its shortcut; rsMat2 further down is the same word without the marker,
// for places where no shortcut is wanted.
inline const QString rsMat = QStringLiteral("&Mat");
inline const QString rsAddANewMat = QStringLiteral("Add a new mat");
inline const QString rsNewPictureMat = QStringLiteral("New picture mat");
inline const QString rsNewCollageMat = QStringLiteral("New collage mat");
// As with rsMat and rsMat2, this carries the shortcut marker for the menu title, and rsHelp2 is
// the bare word.
inline const QString rsHelp = QStringLiteral("&Help");
inline const QString rsHelp2 = QStringLiteral("Help");
inline const QString rsHelpContents = QStringLiteral("Help contents");
inline const QString rsHelpIndex = QStringLiteral("Help index");
inline const QString rsOnLineVideoTutorials = QStringLiteral("On-line video tutorials");
inline const QString rsNoColourSchemesAvailable = QStringLiteral("No colour schemes available");
inline const QString rsAbout = QStringLiteral("About");
inline const QString rsOpenGLInfo = QStringLiteral("OpenGL info");
inline const QString rsShellDesigner = QStringLiteral("Shell designer");
// The marked form of rsOptions, for the menu title; the two are separate texts and change
// separately.
inline const QString rsOptions2 = QStringLiteral("&Options");
inline const QString rsAppearance = QStringLiteral("Appearance");
inline const QString rsSetHomeSquare = QStringLiteral("Set home square");
inline const QString rsSetSpeed = QStringLiteral("Set speed");
inline const QString rsSetPauseTime = QStringLiteral("Set pause time");
inline const QString rsBackgroundColour = QStringLiteral("Background colour");
inline const QString rsBlack = QStringLiteral("Black");
inline const QString rsBlue = QStringLiteral("Blue");
inline const QString rsSilver = QStringLiteral("Silver");
inline const QString rsOther = QStringLiteral("Other..");
inline const QString rsGrid = QStringLiteral("Grid");
inline const QString rsShowGrid = QStringLiteral("Show grid");
inline const QString rsColour = QStringLiteral("Colour");
inline const QString rsShowAxes = QStringLiteral("Show axes");
inline const QString rsPlayWellDoneSound = QStringLiteral("Play \"Well Done\" sound");
inline const QString rsVornellOnKivo = QStringLiteral("Vornell on Kivo");
// The menu titles marked in this file use six different shortcut letters: T, M, H, O, F and E.
inline const QString rsFile = QStringLiteral("&File");
inline const QString rsNew = QStringLiteral("New");
inline const QString rsReOpen = QStringLiteral("Re-open");
inline const QString rsOpen = QStringLiteral("Open");
inline const QString rsSaveAs = QStringLiteral("Save as");
inline const QString rsSave = QStringLiteral("Save");
inline const QString rsPrint = QStringLiteral("Print..");
inline const QString rsMat2 = QStringLiteral("Mat");
inline const QString rsCommandListActivity = QStringLiteral("Command list + activity");
inline const QString rsCommandListMat = QStringLiteral("Command list + mat");
inline const QString rsKivo = QStringLiteral("Kivo");
inline const QString rsPrinterSetup = QStringLiteral("Printer setup");
inline const QString rsExit = QStringLiteral("Exit");
// The marked form for the menu title; rsEdit above is the bare word.
inline const QString rsEdit2 = QStringLiteral("&Edit");
inline const QString rsCopy3DDisplay = QStringLiteral("Copy 3D display");

// Texts only the editor uses.
inline const QString rsSoftwareVornellKivo4EnglishEditor = QStringLiteral("Software\\Vornell\\Kivo4\\English\\Editor");
// The sound extension with its dot, for appending to a bare name; rsSoundFileExt below is the same
// extension without the dot.
inline const QString rsWma = QStringLiteral(".wma");
inline const QString rsSetOutputFilename = QStringLiteral("Set output filename");
inline const QString rsOutput = QStringLiteral("Output");
inline const QString rsRecord = QStringLiteral("Record");
inline const QString rsPlayBack = QStringLiteral("Play back");
inline const QString rsRecordingLevels = QStringLiteral("Recording levels");
inline const QString rsMicrophoneVolume = QStringLiteral("Microphone volume");
inline const QString rsSource = QStringLiteral("Source");
inline const QString rsMixer = QStringLiteral("Mixer");
// Ends in a space so that the file name can follow: "Output filename: take1.wma".
inline const QString rsOutputFilename = QStringLiteral("Output filename: ");
inline const QString rsNoMicrophoneFound = QStringLiteral("No microphone found");
inline const QString rsResume = QStringLiteral("Resume");
// The recording's save dialog filter ("sound files(*.wma)|*.wma" in Qt's form).
inline const QString rsSoundFileFilter = QStringLiteral("sound files (*.wma)");
// Without the dot, which is the form QFileInfo::suffix returns, so it compares with a file's
// suffix directly; rsWma, with its dot, would never equal a suffix.
inline const QString rsSoundFileExt = QStringLiteral("wma");
// The question before a recording replaces a file; %1 is the file's name.
inline const QString rsFileExistsReplaceIt = QStringLiteral("%1 already exists.\nDo you want to replace it?");
inline const QString rsSetANumericalValueForTheSquare = QStringLiteral("Set a numerical value for the square");
inline const QString rsSetTheAnswerForTheSum = QStringLiteral("Set the answer for the sum");
inline const QString rsSetTargetSquareProperties = QStringLiteral("Set target square properties");
// The leading space is part of the text, as in rsMarkerStyle below and rsMatTypeRG further on.
inline const QString rsSquareProperties = QStringLiteral(" Square properties");
inline const QString rsVisitTheSquare = QStringLiteral("Visit the square");
inline const QString rsAvoidTheSquare = QStringLiteral("Avoid the square");
inline const QString rsPauseOnTheSquare = QStringLiteral("Pause on the square");
inline const QString rsMarkerStyle = QStringLiteral(" Marker style");
inline const QString rsNoMarker = QStringLiteral("No marker");
inline const QString rsSquare = QStringLiteral("Square");
inline const QString rsCircle = QStringLiteral("Circle");
inline const QString rsCross = QStringLiteral("Cross");
inline const QString rsTick = QStringLiteral("Tick");
inline const QString rsWouldYouLikeToAddANewMat = QStringLiteral("Would you like to add a new mat?");
inline const QString rsDontAskMeAgain = QStringLiteral("Don't ask me again");
inline const QString rsRotateClockwise = QStringLiteral("Rotate clockwise");
inline const QString rsRotateAntiClockwise = QStringLiteral("Rotate anti-clockwise");
inline const QString rsRecordInstructions = QStringLiteral("Record instructions");
inline const QString rsMoveDown = QStringLiteral("Move down");
inline const QString rsTargetSquares = QStringLiteral("Target squares");
inline const QString rsApplyChanges = QStringLiteral("Apply changes");
inline const QString rsDontApplyChanges = QStringLiteral("Don't apply changes");
inline const QString rsActivityType = QStringLiteral("Activity type");
inline const QString rsVisitSquaresInAnyOrder = QStringLiteral("Visit squares in any order");
inline const QString rsVisitSquaresInSequence = QStringLiteral("Visit squares in sequence");
inline const QString rsSpellingActivity = QStringLiteral("Spelling activity");
inline const QString rsSelectTypeOfActivity = QStringLiteral("Select type of activity");
inline const QString rsEnterInstructionsForTheActivity = QStringLiteral("Enter instructions for the activity");
inline const QString rsClickAndDragToMoveTheGrid = QStringLiteral("Click and drag to move the grid");
// Ends in a space so that the square can follow: with 7 it reads "Visit square 7". The two texts
// after it are built the same way.
inline const QString rsVisitSquare = QStringLiteral("Visit square ");
inline const QString rsAvoidSquare = QStringLiteral("Avoid square ");
inline const QString rsPauseOnSquare = QStringLiteral("Pause on square ");
inline const QString rsMatWithNoActivities = QStringLiteral("Mat with no activities");
inline const QString rsUseCurrentViewForPerspectiveView = QStringLiteral("Use current view for perspective view ");
inline const QString rsUseCurrentViewForPlanView = QStringLiteral("Use current view for plan view");
inline const QString rsMats = QStringLiteral("Mats");
// Ends in a space for the name: with "Park" it reads "There is already a mat called Park".
inline const QString rsThereIsAlreadyAMatCalled = QStringLiteral("There is already a mat called ");
inline const QString rsPleaseChooseAnotherName = QStringLiteral("Please choose another name");
inline const QString rsAddAudioInstructions = QStringLiteral("Add audio instructions");
inline const QString rsAddAPreRecordedSoundFile = QStringLiteral("Add a pre-recorded sound file");
inline const QString rsRecordYourOwnInstructions = QStringLiteral("Record your own instructions");
inline const QString rsRemoveAudioFile = QStringLiteral("Remove audio file");
inline const QString rsSumTotal = QStringLiteral("Sum total");
inline const QString rsArithmetic = QStringLiteral("Arithmetic");
inline const QString rsSetNumericalValueForTheSelectedSquare = QStringLiteral("Set numerical value for the selected square");
inline const QString rsNumericalValue = QStringLiteral("Numerical value");
inline const QString rsInstructionsForTheActivity = QStringLiteral("Instructions for the activity");
inline const QString rsMoveUp = QStringLiteral("Move up");
inline const QString rsMoveTheSelectedMatDownTheList = QStringLiteral("Move the selected mat down the list");
inline const QString rsMoveTheSelectedMatUpTheList = QStringLiteral("Move the selected mat up the list");
inline const QString rsReNameTheSelectedMat = QStringLiteral("Re-name the selected mat");
inline const QString rsMoveTheSelectedActivityDownTheList = QStringLiteral("Move the selected activity down the list");
inline const QString rsMoveTheSelectedActivityUpTheList = QStringLiteral("Move the selected activity up the list");
inline const QString rsSetTheHomeSquareForTheSelectedActivity = QStringLiteral("Set the home square for the selected activity");
inline const QString rsEditSelectedActivity = QStringLiteral("Edit selected activity");
inline const QString rsDeleteTheSelectedActivity = QStringLiteral("Delete the selected activity");
inline const QString rsDeleteTheCurrentMat = QStringLiteral("Delete the current mat");
inline const QString rsDeleteSelectedMat = QStringLiteral("Delete selected mat");
inline const QString rsSetTheHomeSquareForTheMat = QStringLiteral("Set the home square for the mat");
inline const QString rsSetGridOptions = QStringLiteral("Set grid options");
inline const QString rsKivoMatEditor = QStringLiteral("Kivo mat editor");
inline const QString rsGridColour = QStringLiteral("Grid colour");
inline const QString rsViewDefaults = QStringLiteral("View defaults");
inline const QString rsCreateANewActivity = QStringLiteral("Create a new activity");
inline const QString rsCloseProgram = QStringLiteral("Close program");
inline const QString rsTheCurrentFileHasChangesDoYouWantToSaveTheChan = QStringLiteral("The current file has changes. Do you want to save the changes?");
inline const QString rsClickOnThePictureToSetTheStartSquare = QStringLiteral("Click on the picture to set the start square");
inline const QString rsLeftClickOnThePictureToSelectOrDeSelectASquare = QStringLiteral("Left click on the picture to select or de-select a square. Right click to add a marker. Control + Left click to set home square");
// The editor's window: the application title, the file commands and the
// texts of its form.
inline const QString rsKivo3MatEditor = QStringLiteral("Kivo 3 mat editor");
inline const QString rsNotAValidKivoMatFile = QStringLiteral("Not a valid Kivo mat file");
// The mat-list dialogs' filter ("Kivo mat files(*.kvm)|*.kvm" in Qt's form).
inline const QString rsKivoMatFilesFilter = QStringLiteral("Kivo mat files(*.kvm)");
// Carries its dot, like rsWorkFileExt, so it is appended to a bare name as it stands.
inline const QString rsKvmExt = QStringLiteral(".kvm");
inline const QString rsSaveAs2 = QStringLiteral("Save As");
inline const QString rsImportMat = QStringLiteral("Import Mat");
inline const QString rsCopyViewSettings = QStringLiteral("Copy view settings");
inline const QString rsApplyDefaultSettingsToCurrentMat = QStringLiteral("Apply default settings to current mat");
inline const QString rsApplyDefaultSettingsToAllMats = QStringLiteral("Apply default settings to all mats");
inline const QString rsAddNewVornellMat = QStringLiteral("Add new Vornell mat");
inline const QString rsHome = QStringLiteral("Home");
inline const QString rsMatID = QStringLiteral("Mat ID");
// Printf-style: 1003 gives "Mat ID 1003"; rsMatID above is the bare caption.
inline const QString rsMatIDN = QStringLiteral("Mat ID %d");
inline const QString rsChangeImageFile = QStringLiteral("Change image file");
inline const QString rs3DView = QStringLiteral("3D view");
inline const QString rsPlanView2 = QStringLiteral("Plan view");
inline const QString rsActivities = QStringLiteral("Activities");
inline const QString rsActivityInformation = QStringLiteral("Activity information");
inline const QString rsImportSelected = QStringLiteral("Import selected");
inline const QString rsImportFrm = QStringLiteral("ImportFrm");
inline const QString rsMatSound = QStringLiteral("Mat sound");


// Fixed texts of the pattern generator.
inline const QString rsDragTheSmallBlueBoxesToCreateThePattern = QStringLiteral("Drag the small blue boxes to create the pattern");
// These pattern-generator texts are separate from rsMoveUp and rsMoveDown above, so changing one
// pair leaves the other as it was.
inline const QString rsMoveUpInTheList = QStringLiteral("Move up in the list");
inline const QString rsMoveDownInTheList = QStringLiteral("Move down in the list");
inline const QString rsDeleteSelectedShape = QStringLiteral("Delete selected shape");
inline const QString rsAddANewShape = QStringLiteral("Add a new shape");
inline const QString rsDeleteAllShapes = QStringLiteral("Delete all shapes");
inline const QString rsLeftClickForLineColourRightClickForFillColour = QStringLiteral("Left click for line colour; right click for fill colour");
inline const QString rsChangeTheBackgroundColour = QStringLiteral("Change the background colour");
inline const QString rsSetTheSymmetry = QStringLiteral("Set the symmetry");
inline const QString rsSetTheLineWidth = QStringLiteral("Set the line width");
inline const QString rsClickToEditOrDeleteAShape = QStringLiteral("Click to edit or delete a shape");
inline const QString rsPatternOnly = QStringLiteral("Pattern only");
inline const QString rsPatternBackground = QStringLiteral("Pattern + background");

// Fixed texts of the editor's mat dialogs and mat commands.
inline const QString rsNewVornellMatFrm = QStringLiteral("NewVornellMatFrm");
// The spaces at both ends belong to the text, as in rsSquareProperties and rsMarkerStyle.
inline const QString rsMatTypeRG = QStringLiteral(" Mat type ");
inline const QString rsBasicRQXMat = QStringLiteral("Basic RQX mat");
inline const QString rsPhotoMat = QStringLiteral("Photo mat");
inline const QString rsMapMat = QStringLiteral("Map mat");
inline const QString rsMatName = QStringLiteral("Mat name");
inline const QString rsMatPictureFile = QStringLiteral("Mat picture file");
// Written in lower case, unlike the captions around it.
inline const QString rsBrowse = QStringLiteral("browse");
// The capitalised form of rsXSquares; the two are separate texts, as are the Y pair.
inline const QString rsXSquaresCap = QStringLiteral("X Squares");
inline const QString rsYSquaresCap = QStringLiteral("Y Squares");
inline const QString rsChangeMatPicture = QStringLiteral("Change mat picture");
inline const QString rsMatIDCaption = QStringLiteral("ID");
// Filled with arg: arg(12).arg(9) gives "Size 12 x 9". An int passed through arg is written as
// plain digits with no grouping unless the marker is written %L1.
inline const QString rsSizeDXD = QStringLiteral("Size %1 x %2");
// A line of program text, not a sentence, with three markers for a position:
// arg(1.5).arg(0).arg(-2) gives "...PointMake(1.5, 0, -2);". A double passed to arg is written in
// 'g' form with six significant digits, so 1.2345678 becomes 1.23457.
inline const QString rsCameraPositionLine = QStringLiteral("glCamera.Position.AsVector:=PointMake(%1, %2, %3);");
// Takes the same three markers as the camera line above; the two lines differ only in what comes
// before PointMake.
inline const QString rsSceneBasePositionLine = QStringLiteral("Scenebase.position.AsVector:=PointMake(%1, %2, %3);");

// Messages about files that changed or cannot be kept.
// A damaged user gallery: %1 what is wrong, %2 the copy kept aside. With
// shells read whole before the damage:
inline const QString rsGalleryDamagedShellsKept =
    QStringLiteral("%1\nThe damaged file is kept as \"%2\". What could be read stays in your gallery and is "
                   "saved with it the next time.");
// ... with none:
inline const QString rsGalleryDamagedNewGallery =
    QStringLiteral("%1\nThe damaged file is kept as \"%2\". New shells go into a new gallery.");
// ... when it could not be moved aside to %2:
inline const QString rsGalleryDamagedNotKeptAside =
    QStringLiteral("%1\nIt could not be kept aside as \"%2\", so new shells cannot be saved.");
// A save refused because the file could not be opened again: %1 its size,
// %2 the largest size the program opens. The file is named after it.
inline const QString rsFileTooLargeToSave =
    QStringLiteral("The file was not saved: at %1 bytes it would be larger than the %2 bytes Kivo can open. "
                   "The file as it was before is kept.");
// Before a save replaces a file another window or program wrote since it
// was read here; %1 the file.
inline const QString rsFileChangedSinceReadOverwrite =
    QStringLiteral("The file %1 was changed by another window or program since it was opened or saved here.\n"
                   "Do you want to overwrite it with what you see here?");
// A recording that could not replace its file: %1 the file's name, %2 why.
inline const QString rsRecordingNotKept = QStringLiteral("The recording could not be kept as %1.\n%2");
// Messages about files: what happened in the user's words first, then the
// file, then the detail ("Details: ...").
inline const QString rsErrorDetails = QStringLiteral("Details: %1");
// The texts from here to rsPictureNotRead are whole sentences ending in a full stop;
// rsErrorDetails adds the detail after them, for example "The file could not be read." followed by
// "Details: Permission denied".
inline const QString rsFileDamaged = QStringLiteral("The file is damaged or incomplete, so it cannot be read.");
inline const QString rsFileNotRead = QStringLiteral("The file could not be read.");
inline const QString rsFileNotOpened = QStringLiteral("The file could not be opened.");
inline const QString rsFileNotSaved = QStringLiteral("The file could not be saved. The file on the disk is as it was.");
// The disk-full form of the message above; both end with the same sentence about the file on the
// disk.
inline const QString rsDiskFullFileNotSaved =
    QStringLiteral("The disk is full, so the file could not be saved. The file on the disk is as it was.");
// The same for a file that was not there before the save.
inline const QString rsNewFileNotSaved = QStringLiteral("The file could not be saved. Nothing was written.");
// The disk-full form for a new file, ending like rsNewFileNotSaved with "Nothing was written."
inline const QString rsDiskFullNewFileNotSaved =
    QStringLiteral("The disk is full, so the file could not be saved. Nothing was written.");
// Saving over the editor's current mat list that could not be read when the
// editor started: %1 the list, %2 the name it is kept under beside it.
inline const QString rsUnreadableMatListKept =
    QStringLiteral("The mat list %1 could not be read when the editor started, so it has not been replaced: it is "
                   "kept as \"%2\". The mats you see are saved as a new list in its place.");
// Takes the same two markers as rsUnreadableMatListKept, %1 the list and %2 the name it would have
// been kept under; arg(list, kept) fills both in one pass.
inline const QString rsUnreadableMatListNotKept =
    QStringLiteral("The mat list %1 could not be read when the editor started, and it could not be kept aside as "
                   "\"%2\", so it is not replaced. Nothing was saved.");
// The settings could not be written at the close: %1 the settings file.
inline const QString rsSettingsNotSaved =
    QStringLiteral("Kivo's settings could not be saved, so the changes made to them this time are lost. The "
                   "settings file on the disk is as it was.\n%1");
// Says that no shell at all could be read; the two texts after it say how many were.
inline const QString rsShellGalleryDamaged =
    QStringLiteral("The shell gallery is damaged or incomplete, so its shells cannot be read.");
// A damaged gallery whose first shell, or first %1 shells, could be read.
inline const QString rsShellGalleryFirstShellRead =
    QStringLiteral("The shell gallery is damaged or incomplete: only its first shell could be read.");
// For counts above one, filled with arg: 3 gives "only its first 3 shells could be read."; a count
// of one takes the text above, which has no marker.
inline const QString rsShellGalleryFirstShellsRead =
    QStringLiteral("The shell gallery is damaged or incomplete: only its first %1 shells could be read.");
// The single-file form of rsShellGalleryDamaged, naming a shell file instead of the gallery.
inline const QString rsShellFileDamaged = QStringLiteral("The shell file is damaged or incomplete, so it cannot be read.");
// After the start-up's one-time import of an older version's shell files:
// %1 the files that could not be read, one a line.
inline const QString rsOldShellFilesNotRead =
    QStringLiteral("These shell files of an older version of Kivo are damaged or cannot be read, so their shells "
                   "were not added to your gallery:\n%1");
// Names both causes, a damaged file and a file that is no picture, in one text. The too-large case
// after it has its own text with four markers: arg(100).arg(50).arg(200).arg(80) gives "at most
// 100 x 50 pixels ... this one is 200 x 80 pixels."
inline const QString rsPictureNotRead =
    QStringLiteral("The picture could not be read: the file is damaged or is not a picture.");
// %1 x %2: the largest picture's width and height, %3 x %4: this picture's.
inline const QString rsPictureTooLarge =
    QStringLiteral("The picture is too large to load. A picture may be at most %1 x %2 pixels (or as many pixels "
                   "in another shape); this one is %3 x %4 pixels.");
