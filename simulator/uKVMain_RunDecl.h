// The main window's routines for programming and running the robot (part of
// the class TKivoFrm, included inside it): uKVMain_Commands.cpp (the command
// list) and uKVMain_Run.cpp (the run, collisions, the activity check, the
// reward and the speed dialogs).

    // ---- The command list.
    void MoveFwdBtnClick(QObject *sender);
    void InsertBtnClick();
    void InsertCommand(int code);
    void EditBtnClick();
    void DeleteBtnClick();
    void ClearListBtnClick();
    void ClearCommands();
    // The 40-command warning; its modal result.
    int ConfirmCommandLimit();
    void ListboxClick();
    // Edit, Delete and Insert: enabled while the command panel is and a
    // line is selected.
    void UpdateLineButtons();
    // Draws line index's picture and moves the rectangle past it.
    void ListboxDrawItem(QPainter &painter, int index, QRect &rect);
    // The 20 x 20 command pictures of the list.
    std::vector<QPixmap> ListPics;
    void Steps1Click();
    // The navigation button of a command key (keypad 8, 2, 6, 4, with Num
    // Lock on or off, and Pause), nullptr for any other key.
    QToolButton *CommandKeyButton(int key, Qt::KeyboardModifiers modifiers) const;
    // Turns a command key into its button click while the navigation panel
    // is enabled; True when the key was one.
    bool CommandKey(int key, Qt::KeyboardModifiers modifiers);

    // ---- The run.
    TRunPose PoseAfter(int32_t n) const;
    void ShowPoseAfterCommand(int32_t n);
    void ExecuteBtnClick();
    void StopBtnClick();
    void HomeBtnClick();
    void ResetRun();
    void CadencerProgress(double deltaTime);
    void UpdateFileButtons();
    void UpdateActivityButtons(const TKVMat *mat);
    bool Running() const;
    void StartAnimation();
    void CheckCollision();
    void CheckActivity();
    void ShowReward(bool show);
    void Speed1Click();
    void Pause1Click();
    void SetHome1Click();
    // Speed and pause time as read from the stored settings, brought into
    // the dialogs' ranges (at least 2 for the speed); what is not a finite
    // number gives the start value.
    void ApplyStoredRunSettings(double speed, double pauseTime);
    // The reward picture over the 3D view.
    QLabel *RewardPic = nullptr;
    // Connects the run and command controls (once, after the controls exist).
    void ConnectRunControls();
