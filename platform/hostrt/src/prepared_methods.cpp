// What the host prepares once per declaration and keeps with the method: the parameters' host
// types and parsed defaults, whether it can pass them at all, and the libffi call interfaces
// (ffi_cif and argument types), each prepared at the first call that uses it.
#include "calling.h"

#include <algorithm>

namespace hostrt {
namespace {

long interfacesPrepared = 0;

void prepareInterface(CallInterface& ci)
{
    ci.prepared = true;
    if (ci.withSelf) ci.types.push_back(&ffi_type_pointer);
    for (CType c : ci.params)
        ci.types.push_back(ffiType(c));
    if (ci.withSelf && ci.result == CType::Void && ci.params.size() <= 4 &&
        std::all_of(ci.params.begin(), ci.params.end(), [](CType c) { return c == CType::Double; }))
        ci.directDoubles = static_cast<uint8_t>(ci.params.size());
    ++interfacesPrepared;
    ci.described = ffi_prep_cif(&ci.cif, FFI_DEFAULT_ABI, static_cast<unsigned>(ci.types.size()),
                                ffiType(ci.result), ci.types.data()) == FFI_OK;
}

}  // namespace

PreparedMethod& prepared(const MethodInfo& m)
{
    if (m.prepared) return *m.prepared;
    auto pm = std::make_shared<PreparedMethod>();
    std::vector<CType> params;
    for (const Param& p : m.decl.params) {
        PreparedParam pp;
        pp.type = hostType(p.type);
        pp.hasDefault = p.hasDefault;
        if (p.hasDefault) pp.def = parseDefault(p.defaultText);
        params.push_back(pp.type.c);
        pm->params.push_back(std::move(pp));
        // Values are passed by value only; a variable's address is not something a call has.
        if (pm->unsupported.empty() &&
            (sameName(p.modifier, "ByRef") || sameName(p.modifier, "ParamArray")))
            pm->unsupported = p.modifier + " parameters are not supported: \"" + m.text + "\"";
    }
    pm->result = hostType(m.decl.resultType);
    pm->instanceCall.params = params;
    pm->instanceCall.result = pm->result.c;
    pm->instanceCall.withSelf = true;
    pm->sharedCall.params = std::move(params);
    pm->sharedCall.result = pm->result.c;
    pm->setterCall.params = {pm->result.c};
    pm->setterCall.withSelf = true;
    m.prepared = std::move(pm);
    return *m.prepared;
}

const CallInterface& functionInterface(const MethodInfo& m, bool withSelf)
{
    PreparedMethod& pm = prepared(m);
    CallInterface& ci = withSelf ? pm.instanceCall : pm.sharedCall;
    if (!ci.prepared) prepareInterface(ci);
    return ci;
}

const CallInterface& setterInterface(const MethodInfo& m)
{
    CallInterface& ci = prepared(m).setterCall;
    if (!ci.prepared) prepareInterface(ci);
    return ci;
}

long callInterfacesPrepared()
{
    return interfacesPrepared;
}

}  // namespace hostrt
