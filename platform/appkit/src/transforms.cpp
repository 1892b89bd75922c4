// NSAffineTransform: a matrix built by scaling, translating, rotating and combining, applied to
// points and sizes, and to the current context by concat (on top of its transform) or set (in
// its place).
#include "internal.h"

#include <cmath>

namespace appkit {

namespace {

using Cls = objc_class;

// Holds one cairo matrix that starts as the identity. The scale, translate, rotate, append,
// prepend and invert methods change it in place, the point and size methods map values through it,
// and concat and set hand it to the current port. Methods that take another NSAffineTransform
// downcast it without a check, so the argument has to be a Transform.
struct Transform : NSAffineTransform
{
    cairo_matrix_t m;
    Transform() { cairo_matrix_init_identity(&m); }
};

Transform* newTransform()
{
    return objc::create<Transform>("NSAffineTransform"_cls);
}

NSAffineTransform* transformM(Cls*, SEL)
{
    // Autoreleased, so the caller does not own the result and must retain it to keep it.
    return static_cast<Transform*>(objc_autorelease(newTransform()));
}
NSAffineTransform* initWithTransform(Transform* self, SEL, NSAffineTransform* other)
{
    // A null argument leaves the matrix as it was, which is the identity for a newly constructed
    // object.
    if (other) self->m = static_cast<Transform*>(other)->m;
    return self;
}
void scaleBy(Transform* self, SEL, CGFloat s)
{
    cairo_matrix_scale(&self->m, s, s);
}
void scaleXY(Transform* self, SEL, CGFloat x, CGFloat y)
{
    cairo_matrix_scale(&self->m, x, y);
}
void translateXY(Transform* self, SEL, CGFloat x, CGFloat y)
{
    // Cairo applies the new step before those already in the matrix: after scaleBy 2, a
    // translation by (10, 0) sends (1, 0) to (22, 0), not (12, 0). Scaling and rotation are added
    // in the same order.
    cairo_matrix_translate(&self->m, x, y);
}
void rotateRadians(Transform* self, SEL, CGFloat r)
{
    cairo_matrix_rotate(&self->m, r);
}
void rotateDegrees(Transform* self, SEL, CGFloat d)
{
    cairo_matrix_rotate(&self->m, double(d) * M_PI / 180);
}
// Receiver first, then other: points go through the receiver, then through other.
void appendTransform(Transform* self, SEL, NSAffineTransform* other)
{
    if (!other) return;
    // Cairo lets the result be the same matrix as either operand, so this needs no temporary.
    cairo_matrix_multiply(&self->m, &self->m, &static_cast<Transform*>(other)->m);
}
void prependTransform(Transform* self, SEL, NSAffineTransform* other)
{
    if (!other) return;
    cairo_matrix_multiply(&self->m, &static_cast<Transform*>(other)->m, &self->m);
}
void invert(Transform* self, SEL)
{
    // Cairo inverts in place, so the work is done on a copy and the receiver is written only by
    // the last statement.
    cairo_matrix_t m = self->m;
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        raise(NSGenericException, "-[NSAffineTransform invert]: the matrix is not invertible");
    self->m = m;
}
NSPoint transformPoint(Transform* self, SEL, NSPoint p)
{
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&self->m, &x, &y);
    return NSPoint{CGFloat(x), CGFloat(y)};
}
NSSize transformSize(Transform* self, SEL, NSSize s)
{
    double w = s.width, h = s.height;
    // Leaves the translation out, since a size has no position. Components can turn negative: a 90
    // degree rotation maps (10, 20) to (-20, 10).
    cairo_matrix_transform_distance(&self->m, &w, &h);
    return NSSize{CGFloat(w), CGFloat(h)};
}
NSAffineTransformStruct transformStruct(Transform* self, SEL)
{
    const cairo_matrix_t& m = self->m;
    // The order is m11, m12, m21, m22, tX, tY, so yx comes before xy. setTransformStruct uses the
    // same pairing, and a round trip depends on the two agreeing.
    return {CGFloat(m.xx), CGFloat(m.yx), CGFloat(m.xy),
            CGFloat(m.yy), CGFloat(m.x0), CGFloat(m.y0)};
}
void setTransformStruct(Transform* self, SEL, NSAffineTransformStruct s)
{
    cairo_matrix_init(&self->m, s.m11, s.m12, s.m21, s.m22, s.tX, s.tY);
}

bool invertible(const cairo_matrix_t& m)
{
    cairo_matrix_t copy = m;
    return cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

void concat(Transform* self, SEL)
{
    Port* p = currentPort();
    if (!p) return;
    // A singular matrix, such as one scaled by 0, would put a cairo context into a lasting error
    // state, so it is diverted before it reaches the port's matrix.
    if (!invertible(self->m)) return p->collapse();
    p->concat(self->m);
    p->check("-[NSAffineTransform concat]");
}
// Replaces the transform: the matrix is taken relative to the context's default coordinates.
void set(Transform* self, SEL)
{
    Port* p = currentPort();
    if (!p) return;
    if (!invertible(self->m)) return p->collapse();
    cairo_matrix_t m;
    // Points go through this matrix first and then through base; the port's current matrix plays
    // no part.
    cairo_matrix_multiply(&m, &self->m, &p->base);
    p->setMatrix(m);
    p->check("-[NSAffineTransform set]");
}

}  // namespace

void registerTransformClass()
{
    Class c = objc::defineClass<Transform>("NSAffineTransform", "NSObject"_cls);
    objc::addClassMethod<&transformM>(c, "transform");
    objc::addMethod<&initWithTransform>(c, "initWithTransform:");
    objc::addMethod<&scaleBy>(c, "scaleBy:");
    objc::addMethod<&scaleXY>(c, "scaleXBy:yBy:");
    objc::addMethod<&translateXY>(c, "translateXBy:yBy:");
    objc::addMethod<&rotateDegrees>(c, "rotateByDegrees:");
    objc::addMethod<&rotateRadians>(c, "rotateByRadians:");
    objc::addMethod<&appendTransform>(c, "appendTransform:");
    objc::addMethod<&prependTransform>(c, "prependTransform:");
    objc::addMethod<&invert>(c, "invert");
    objc::addMethod<&transformPoint>(c, "transformPoint:");
    objc::addMethod<&transformSize>(c, "transformSize:");
    objc::addMethod<&transformStruct>(c, "transformStruct");
    objc::addMethod<&setTransformStruct>(c, "setTransformStruct:");
    objc::addMethod<&concat>(c, "concat");
    objc::addMethod<&set>(c, "set");
}

}  // namespace appkit
