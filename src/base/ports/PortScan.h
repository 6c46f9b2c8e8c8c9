// Finds the ports a composition left unset in a struct of services: every member that is an empty
// std::function or a null pointer, walking nested structs of ports, named as the compiler names them.
// The struct must be a plain aggregate (public members, no base, no constructor) of at most 72 members.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace PortScan {

namespace detail {

/// Converts to any member type: counts the members an aggregate takes.
struct AnyMember {
    // The conversion has to stay implicit: aggregate initialization copy-initializes each member
    // from its clause, and an explicit operator is not considered there, so the count would come
    // out as 0. T is deduced from the member being initialized, which lets one placeholder type
    // stand in for a std::function, a pointer or a nested struct alike.
    template <class T>
    constexpr operator T() const; // never defined: only ever in unevaluated operands
};

// Finds the number of members by trying ever longer initializer lists. `Taken` holds one AnyMember
// for each initializer already accepted, so its length is the count so far. Callers name only T
// and let the pack start empty. For a struct with two members, the lists of one and two
// placeholders compile, the list of three does not, and the result is 2. The work is done by the
// compiler; an object of type T is never made.
template <class T, class... Taken>
constexpr std::size_t memberCount()
{
    // The requires expression turns "too many initializers" into false instead of a compile error,
    // and that false ends the recursion. A nested struct takes one placeholder, because AnyMember
    // converts to the struct as a whole and its inner members are not filled one by one. A base
    // class would take a placeholder as well, although it is no member to bind, which is why the
    // scanned struct must not have one.
    if constexpr (requires { T { Taken {}..., AnyMember {} }; })
        return memberCount<T, Taken..., AnyMember>();
    else
        return sizeof...(Taken);
}

// Gives a tuple of references to the members of `value`, in the order of their declaration.
// Nothing is copied, so the tuple is valid only as long as `value` lives. N must be exactly the
// member count of T, since a structured binding with too few or too many names does not compile;
// callers get it from memberCount. The return type differs from branch to branch, which works
// because the discarded branches take no part in deducing it.
template <class T, std::size_t N>
constexpr auto tieMembers(T &value)
{
    // The last branch binds m0 to m71, which makes 72 members. Without this check a larger struct
    // would drop to the final else, get an empty tuple and fail later in std::get with a message
    // far from the cause.
    static_assert(N <= 72, "PortScan: more members than the scan walks; raise its limit");
    // Each size needs a branch of its own, because the names of a structured binding are written
    // out here and do not come from N. The branches depend on N, so only the one that matches is
    // instantiated; the others, with a wrong number of names for T, are never checked against it.
    if constexpr (N == 1) {
        // The `&` makes the name refer to the member inside `value`. With a plain `auto` the
        // binding would refer to a local copy, and the returned references would dangle. It would
        // also break memberName, which needs the address of a member of namedObject and not of a
        // temporary.
        auto &[m0] = value;
        return std::tie(m0);
    }
    else if constexpr (N == 2) {
        auto &[m0,m1] = value;
        return std::tie(m0,m1);
    }
    else if constexpr (N == 3) {
        auto &[m0,m1,m2] = value;
        return std::tie(m0,m1,m2);
    }
    else if constexpr (N == 4) {
        // As an example, a struct with the members clock, log, store and send arrives here with N
        // = 4. m0 refers to clock and m3 to send, and the tuple holds four references. std::tie
        // needs members that an ordinary lvalue reference can bind to, so a bit-field cannot be
        // scanned.
        auto &[m0,m1,m2,m3] = value;
        return std::tie(m0,m1,m2,m3);
    }
    else if constexpr (N == 5) {
        auto &[m0,m1,m2,m3,m4] = value;
        return std::tie(m0,m1,m2,m3,m4);
    }
    else if constexpr (N == 6) {
        auto &[m0,m1,m2,m3,m4,m5] = value;
        return std::tie(m0,m1,m2,m3,m4,m5);
    }
    else if constexpr (N == 7) {
        auto &[m0,m1,m2,m3,m4,m5,m6] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6);
    }
    else if constexpr (N == 8) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7);
    }
    else if constexpr (N == 9) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8);
    }
    else if constexpr (N == 10) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9);
    }
    else if constexpr (N == 11) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10);
    }
    else if constexpr (N == 12) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11);
    }
    else if constexpr (N == 13) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12);
    }
    else if constexpr (N == 14) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13);
    }
    else if constexpr (N == 15) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14);
    }
    else if constexpr (N == 16) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15);
    }
    else if constexpr (N == 17) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16);
    }
    else if constexpr (N == 18) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17);
    }
    else if constexpr (N == 19) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18);
    }
    else if constexpr (N == 20) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19);
    }
    else if constexpr (N == 21) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20);
    }
    else if constexpr (N == 22) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21);
    }
    else if constexpr (N == 23) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22);
    }
    else if constexpr (N == 24) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23);
    }
    else if constexpr (N == 25) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24);
    }
    else if constexpr (N == 26) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25);
    }
    else if constexpr (N == 27) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26);
    }
    else if constexpr (N == 28) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27);
    }
    else if constexpr (N == 29) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28);
    }
    else if constexpr (N == 30) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29);
    }
    else if constexpr (N == 31) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30);
    }
    else if constexpr (N == 32) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31);
    }
    else if constexpr (N == 33) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32);
    }
    else if constexpr (N == 34) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33);
    }
    else if constexpr (N == 35) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34);
    }
    else if constexpr (N == 36) {
        // The branches differ in nothing but their length: the branch for N names m0 to m(N-1),
        // here m0 to m35. A gap in the sequence of sizes would send a struct of the left-out size
        // to the final else.
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35);
    }
    else if constexpr (N == 37) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36);
    }
    else if constexpr (N == 38) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37);
    }
    else if constexpr (N == 39) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38);
    }
    else if constexpr (N == 40) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39);
    }
    else if constexpr (N == 41) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40);
    }
    else if constexpr (N == 42) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41);
    }
    else if constexpr (N == 43) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42);
    }
    else if constexpr (N == 44) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43);
    }
    else if constexpr (N == 45) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44);
    }
    else if constexpr (N == 46) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45);
    }
    else if constexpr (N == 47) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46);
    }
    else if constexpr (N == 48) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47);
    }
    else if constexpr (N == 49) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48);
    }
    else if constexpr (N == 50) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49);
    }
    else if constexpr (N == 51) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50);
    }
    else if constexpr (N == 52) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51);
    }
    else if constexpr (N == 53) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52);
    }
    else if constexpr (N == 54) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53);
    }
    else if constexpr (N == 55) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54);
    }
    else if constexpr (N == 56) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55);
    }
    else if constexpr (N == 57) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56);
    }
    else if constexpr (N == 58) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57);
    }
    else if constexpr (N == 59) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58);
    }
    else if constexpr (N == 60) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59);
    }
    else if constexpr (N == 61) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60);
    }
    else if constexpr (N == 62) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61);
    }
    else if constexpr (N == 63) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62);
    }
    else if constexpr (N == 64) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63);
    }
    else if constexpr (N == 65) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64);
    }
    else if constexpr (N == 66) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65);
    }
    else if constexpr (N == 67) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66);
    }
    else if constexpr (N == 68) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67);
    }
    else if constexpr (N == 69) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68);
    }
    else if constexpr (N == 70) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68,m69] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68,m69);
    }
    else if constexpr (N == 71) {
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68,m69,m70] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68,m69,m70);
    }
    else if constexpr (N == 72) {
        // The longest binding. To allow one member more, a branch for N == 73 with the added name
        // m72 goes after this one, and the number in the static_assert at the top rises with it.
        // Raising the number alone would let 73 members past the check and into the empty tuple.
        auto &[m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68,m69,m70,m71] = value;
        return std::tie(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14,m15,m16,m17,m18,m19,m20,m21,m22,m23,m24,m25,m26,m27,m28,m29,m30,m31,m32,m33,m34,m35,m36,m37,m38,m39,m40,m41,m42,m43,m44,m45,m46,m47,m48,m49,m50,m51,m52,m53,m54,m55,m56,m57,m58,m59,m60,m61,m62,m63,m64,m65,m66,m67,m68,m69,m70,m71);
    }
    else {
        // Reached for N == 0, a struct without members. The empty tuple matches the empty index
        // sequence in collectEach, so such a struct adds no names.
        return std::tie();
    }
}

/// Only its address is used, never its value: it names the members.
template <class T>
extern T namedObject;

// Carries an address as a template argument, so that the compiler spells it out in the function's
// signature. Each member has a different address and therefore its own instantiation with its own
// text. Being a template argument, the address must be a constant expression, which is why
// tieMembers is constexpr and namedObject has static storage.
template <auto Address>
constexpr std::string_view signatureOf()
{
    // GCC and Clang provide this name, and its text includes the template arguments. It is an
    // array with static storage, so the returned view stays valid after the call. The exact
    // wording belongs to the compiler, and memberName depends on it.
    return __PRETTY_FUNCTION__;
}

/// The member's name out of the compiler's "(& namedObject<T>.T::member)".
template <class T, std::size_t I>
QString memberName()
{
    constexpr std::size_t count = memberCount<T>();
    const std::string_view text = signatureOf<&std::get<I>(tieMembers<T, count>(namedObject<T>))>();
    // The search starts at "namedObject" to skip the parentheses that come earlier, such as those
    // of signatureOf() itself. In "(& namedObject<Ports>.Ports::clock)" the word is at index 3 and
    // the closing parenthesis at 34, so `end` is 34.
    const std::size_t end = text.find(')', text.find("namedObject"));
    // Searching backwards from `end` finds the "::" right before the member and passes over those
    // that come later in the signature. Namespaces in the type's own name do no harm, because the
    // last separator wins: "App::Ports::clock" still gives "clock". In the example above the
    // result is 27.
    std::size_t start = text.rfind("::", end);
    // Steps over the two colons, from 27 to 29 in the example. When there is no "::" at all, the
    // name is taken from the start of the text, since adding 2 to npos would wrap around to a
    // small wrong index.
    start = start == std::string_view::npos ? 0 : start + 2;
    // The example takes 34 - 29 = 5 characters, "clock". The QString holds its own converted text
    // and does not point into the signature.
    return QString::fromUtf8(text.substr(start, end - start));
}

// Tells at compile time whether a type is a std::function. This general case says no, and the
// specialization below says yes for every signature. It compares the exact type, so visitMember
// removes const from a member's type before asking.
template <class T>
struct IsFunction : std::false_type { };
// Matches any return type R and any list of arguments, including none: std::function<void()> fits
// with R = void and an empty A. Other callable types, such as a struct with its own operator(),
// fall to the general case above.
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type { };

// Declared ahead because the calls form a circle: collect calls collectEach, that calls
// visitMember, and visitMember calls collect for a nested struct. Without this line the name would
// be unknown inside visitMember, as the argument types do not lead the lookup to this namespace.
template <class T>
void collect(T &value, const QString &prefix, QStringList &unset);

// Decides by the member's type what "unset" means for it. `name` is the full name so far, for
// example "App::clock", and goes into the list unchanged. A member that fits none of the branches,
// such as a number, a QString or a smart pointer, is passed over without an entry, so an empty
// std::unique_ptr is not reported.
template <class M>
void visitMember(M &member, const QString &name, QStringList &unset)
{
    using Member = std::remove_cv_t<M>;
    // The kinds are told apart by the compiler, so each member type gets just the test that is
    // valid for it. An `if` at run time would have to compile `!member` for a nested struct as
    // well, which generally has no such operator.
    if constexpr (IsFunction<Member>::value) {
        // A std::function converts to false when it holds no target. The function is only tested
        // here, never called.
        if (!member)
            unset.append(name);
    } else if constexpr (std::is_pointer_v<Member>) {
        // Raw pointers come here, function pointers among them. What a set pointer points to is
        // not followed, so ports behind it are not scanned.
        if (member == nullptr)
            unset.append(name);
    } else if constexpr (std::is_aggregate_v<Member> && std::is_class_v<Member>) {
        // The nested struct itself gets no entry; only its members can. The dot is added here, so
        // for "App::outer" the inner names start with "App::outer." and a missing member reads
        // "App::outer.inner". The class test keeps C arrays out, which count as aggregates too.
        // The recursion ends by itself, because a struct cannot contain itself by value.
        collect(member, name + u'.', unset);
    }
}

// Visits the members of one struct. The index sequence is there to be deduced: its indices 0 to
// N-1 become the pack I, which both picks the tuple elements and names them, and whose length is
// the member count.
template <class T, std::size_t... I>
void collectEach(T &value, const QString &prefix, QStringList &unset, std::index_sequence<I...>)
{
    // The tuple holds references, so the members of `value` itself are tested. The comma fold
    // below runs from left to right, which puts the unset names in declaration order, with those
    // of a nested struct at the place of that struct. For a struct without members the fold is
    // empty and nothing happens.
    auto members = tieMembers<T, sizeof...(I)>(value);
    (visitMember(std::get<I>(members), prefix + memberName<T, I>(), unset), ...);
}

// One level of the scan, used for the outer struct and again for each nested one. `prefix` must
// already end in its separator, "::" at the top or "." further down, because the member's name is
// appended directly. `unset` is only added to, so entries of earlier members stay.
template <class T>
void collect(T &value, const QString &prefix, QStringList &unset)
{
    // Turns the count into indices: two members give the sequence 0, 1, which collectEach takes as
    // its pack. Both the count and the sequence are fixed at compile time.
    collectEach(value, prefix, unset, std::make_index_sequence<memberCount<T>()>());
}

} // namespace detail

/// The unset ports of `value`, each as `prefix` + "::" + its member's name (nested: "outer.inner").
template <class T>
[[nodiscard]] QStringList unset(T value, const QString &prefix)
{
    // `value` came in by value, so the scan works on the caller's copy or on a moved-in object,
    // and T must be copyable or movable accordingly. An empty function stays empty and a null
    // pointer stays null in the copy, so the result is the same as for the original.
    QStringList names;
    // With the prefix "App", an empty member clock and an empty member inner in the nested struct
    // outer, the list becomes "App::clock", "App::outer.inner". The "::" is added once, at this
    // level.
    detail::collect(value, prefix + QStringLiteral("::"), names);
    // An empty list means that no empty std::function and no null raw pointer was found. Members
    // of other kinds are not covered by that answer.
    return names;
}

} // namespace PortScan
