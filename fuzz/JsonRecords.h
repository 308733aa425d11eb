/*
 * Turns one fuzz input into a call on one of fifteen record types, so a single target covers them
 * all. The first byte selects the type by its place in the tuple and the remaining bytes go to the
 * reader as text. The reader is a callable with a templated call operator, and it has to compile
 * for every type in the tuple.
 */
#pragma once

#include "data/AccessResponse.h"
#include "data/Account.h"
#include "data/ApiErrorResponse.h"
#include "data/Coupon.h"
#include "data/OauthErrorResponse.h"
#include "data/Product.h"
#include "data/ProductAsset.h"
#include "data/ProductDiscount.h"
#include "data/ProductInfo.h"
#include "data/Shop.h"
#include "rest/AccessTokenResponse.h"
#include "rest/RestUtil.h"
#include "rest/webservices/LoginResponse.h"
#include "rest/webservices/WebServiceResponse.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

// Every record the app reads from JSON; the first byte of a fuzz input picks one.
using JsonRecordTypes =
    std::tuple<Zentrel::Framework::Data::AccessResponse, Zentrel::Framework::Data::Account,
               Zentrel::Framework::Data::ApiErrorResponse, Zentrel::Framework::Data::Coupon,
               Zentrel::Framework::Data::OauthErrorResponse, Zentrel::Framework::Data::Product,
               Zentrel::Framework::Data::ProductAsset, Zentrel::Framework::Data::ProductDiscount,
               Zentrel::Framework::Data::ProductInfo, Zentrel::Framework::Data::Shop,
               Vextan::Rest::AccessTokenResponse, Vextan::Rest::RestUtil::RestAccountCallError,
               Vextan::Rest::RestUtil::RestLoginError, Vextan::WebServices::LoginResponse,
               Vextan::WebServices::WebServiceResponse>;

// Calls `read.template operator()<T>(text)` for the record type the first byte names.
template <typename Reader> void ForRecordOf(const std::uint8_t* data, std::size_t size, Reader&& read) {
    if (size == 0) return;
    constexpr std::size_t count = std::tuple_size_v<JsonRecordTypes>;
    // With fifteen types, a first byte of 17 gives 2, ApiErrorResponse. Adding or moving a type
    // changes which record the stored inputs reach.
    const std::size_t pick = data[0] % count;
    // The view borrows the input and has no closing NUL; a one-byte input gives an empty text.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The fold compares pick with each index in turn, and since pick is below count exactly one
    // matches.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((pick == I ? (read.template operator()<std::tuple_element_t<I, JsonRecordTypes>>(text), 0) : 0),
         ...);
    }
    (std::make_index_sequence<count>{});
}
