// A car's paint: the visual customization component of the car.

public native class vehicleVisualCustomizationComponent extends IComponent {
  // The model's own decals; off before a paint of the whole body.
  public final native func SetDefaultDecalsEnabled(enabled: Bool);
  // The body painted: the record's parts left out and its mask, both colours as packed numbers,
  // and whether the rims take the paint.
  public final native func SetGenericCustomization(excludedComponents: array<CName>, mask: CName, primaryColor: Float, secondaryColor: Float, paintRims: Bool);
}

@addMethod(VehicleObject)
public final native func GetVisualCustomizationComponent() -> ref<vehicleVisualCustomizationComponent>;
