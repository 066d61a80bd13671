#pragma once

#include <memory>

class TForm1;
class TAboutBox;
class TDM1;
class THelp1;
class TForm3;
class TForm2;

// One of the program's single instances together with its global reference, which points at it
// while it lives.
template <typename T> class Single {
public:
    explicit Single(T*& global) : global_(global), instance_(std::make_unique<T>()) {
        global_ = instance_.get();
    }
    ~Single() { global_ = nullptr; }
    Single(const Single&) = delete;
    Single& operator=(const Single&) = delete;

    T& operator*() const { return *instance_; }
    T* operator->() const { return instance_.get(); }

private:
    T*& global_;
    std::unique_ptr<T> instance_;
};

// The running program: the six single instances, created in this order and destroyed in reverse.
// Creating the data module connects to the directory; whatever fails on the way throws, and the
// instances created until then are destroyed again.
class Program {
public:
    Program();
    ~Program();

    TForm1& mainWindow() const { return *form1_; }

private:
    Single<TForm1> form1_;
    Single<TAboutBox> aboutBox_;
    Single<TDM1> dm1_;
    Single<THelp1> help1_;
    Single<TForm3> form3_;
    Single<TForm2> form2_;
};
